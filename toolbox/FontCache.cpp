/*
 * GetStyleFont hands out a cached font matched by SameFont and adds a reference to it. On a miss,
 * CreateStyleFont reuses the least-used entry that nobody references. ReleaseFont takes one
 * reference back, or deletes a font the cache does not hold.
 */
#include "FontCache.h"

using platform::HFONT;

void FontCache::Clear() {
  const HFONT stock = fMaker.stock();
  for (Entry& e : fEntries) {
    if (e.font && e.font != stock) fMaker.destroy(e.font);
    e = Entry{};
    e.font = stock;
  }
}

HFONT FontCache::GetStyleFont(const TextStyle* style) {
  if (!style) return fMaker.stock();
  // fLookups starts at 1, so the thirtieth lookup and every thirtieth after it halve each entry's
  // uses, letting fonts that were busy long ago be replaced.
  if (fLookups % kAgeingPeriod == 0)
    for (Entry& e : fEntries) e.uses = static_cast<int16_t>(e.uses / 2);
  ++fLookups;
  const HFONT stock = fMaker.stock();
  // Entries holding the stock font are empty, so they are skipped and never match a style.
  for (Entry& e : fEntries)
    if (e.font != stock && e.style.SameFont(*style)) {
      ++e.references;
      ++e.uses;
      return e.font;
    }
  return CreateStyleFont(*style);
}

HFONT FontCache::CreateStyleFont(const TextStyle& style) {
  Entry* chosen = nullptr;
  for (Entry& e : fEntries)
    if (e.references == 0 && (!chosen || e.uses < chosen->uses)) chosen = &e;
  // When every entry is referenced, the new font is left out of the cache, and ReleaseFont deletes
  // it later.
  if (!chosen) return fMaker.create(style);
  if (chosen->font && chosen->font != fMaker.stock()) fMaker.destroy(chosen->font);
  chosen->style = style;
  chosen->references = 1;
  chosen->uses = 1;
  chosen->font = fMaker.create(style);
  return chosen->font;
}

void FontCache::ReleaseFont(HFONT font) {
  if (!font || font == fMaker.stock()) return;
  for (Entry& e : fEntries)
    if (e.font == font) {
      if (e.references > 0) --e.references;
      return;
    }
  fMaker.destroy(font);
}
