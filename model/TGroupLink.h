// A link that acts once on a list of objects, and the conversion step the
// object reader runs after every read into a world: polygons and curved
// slots that still carry the placement data of the older document format
// are rewritten in the current form, keeping the points on such polygons
// where they were, rewriting formulas that name a converted polygon's
// position, asking the world to recompute once and telling the user once.
#pragma once

#include <cstdint>
#include <vector>

#include "TLink.h"
#include "Vector2D.h"

class TPolygon;

// Shown once after older objects were converted, with the action text "open the tape recording".
inline constexpr int16_t kOlderObjectsConverted = -25208;
inline constexpr int32_t kOlderObjectsMessage = 32609 * 65536 + 2;
// The class id of the world whose recorded frames a conversion makes stale.
inline constexpr int16_t kWorldClassId = 450;

class TGroupLink : public TLink {
  ZN_CLASS_ID(TLink, 699)

public:
  virtual void Apply(TObjectList* objects, int32_t readerValue) { Act(objects, readerValue); }
  virtual void Prepare() {}
  virtual void Act(TObjectList* /*objects*/, int32_t /*readerValue*/) {}
};

class TGroupLinkB : public TGroupLink {
  ZN_CLASS_ID(TGroupLink, 795)

public:
  // Posts the world's recompute command (command 1043); installed by the world's layer.
  using RecomputePoster = void (*)(TModelRoot* world);
  static void SetRecomputePoster(RecomputePoster poster);
  // A new conversion for the world read into; the reader applies it and frees it.
  static TGroupLinkB* Make(TModelRoot* world);

  ~TGroupLinkB() override;
  void Initialize() override;
  void Act(TObjectList* objects, int32_t readerValue) override;

private:
  struct ConvertedPolygon {
    TPolygon* polygon;
    Vector2D offset;
  };
  void ConvertPolygons();
  void MovePointsOnConvertedPolygons();
  void RewritePositionFormulas();
  void ConvertCurvedSlots();
  void PostRecompute();

  std::vector<ConvertedPolygon> fConverted;
  TObjectList* fObjects = nullptr;
  int16_t fRecomputePosted = 0;
  TModelRoot* fWorld = nullptr;
};
