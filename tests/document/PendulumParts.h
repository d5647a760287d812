// A pendulum as objects that list the records of the engine's pendulum
// fixture, the engine library that runs their description, and the
// pendulum's known period.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RecordObjects.h"
#include "platform/module.h"
#include "qleng.h"

// A part of a document's world: each kind of record it lists is taken once
// per read, so parts listing the same kinds read their records in order.
class TPendulumPart : public TRecordObject {
public:
  using TRecordObject::TRecordObject;
  bool HasReadableTag(int16_t tag) const override { return TRecordObject::HasReadableTag(tag) && !fTaken.contains(tag); }
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;

  std::set<int16_t> fTaken;
};

// The pendulum fixture's objects, record for record: a 1 kg body on a 1 m
// arm pinned to the ground, released at rest from the horizontal.
std::vector<std::unique_ptr<TPendulumPart>> PendulumParts();
// The parts with every value cleared, ready to read a saved pendulum.
std::vector<std::unique_ptr<TPendulumPart>> ClearedPendulumParts();
// The pendulum's period from the complete elliptic integral.
double PendulumPeriod();
// The first time after the release at which the pendulum is back at the
// horizontal: the angle rate turns from rising to falling.
double FirstReturnTime(const std::vector<std::vector<double>>& frames, double step);

// The engine data writer's description of the objects.
std::string DescribeObjects(const std::vector<TLink*>& objects);

template <class Part>
std::string DescribeParts(const std::vector<std::unique_ptr<Part>>& parts) {
  std::vector<TLink*> links;
  for (const auto& part : parts) links.push_back(part.get());
  return DescribeObjects(links);
}

// The engine library loaded by name.
class EngineRunner {
public:
  EngineRunner();
  ~EngineRunner();
  // Reads the description and answers the frames of that many runs and the frame step.
  std::vector<std::vector<double>> Run(std::string description, int frames, double& frameStep);

private:
  template <class F>
  void Bind(F& function, const char* name);

  platform::HMODULE fLibrary;
  int32_t (*fInit)() = nullptr;
  int32_t (*fFree)() = nullptr;
  void* (*fNewWorld)() = nullptr;
  int32_t (*fReadWorld)(void*, char*, int32_t) = nullptr;
  int32_t (*fRunWorld)(void*, void*, void*, int32_t, void*, qleng_progress_fn, int32_t*) = nullptr;
};
