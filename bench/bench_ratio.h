#pragma once
// The tables after a run: this engine's figures and their ratios to a peer's,
// from a scene's map of engine name to figures. A figure of an engine that a
// benchmark filter left out shows as "-".
#include <cstdio>
#include <map>
#include <string>

template <class Figures>
std::string figure_text(const std::map<std::string, Figures>& engines, double Figures::*field,
                        const char* peer = nullptr) {
  const auto own = engines.find("qleng");
  const auto other = peer ? engines.find(peer) : engines.end();
  if (own == engines.end() || (peer && other == engines.end())) return "-";
  const double value = own->second.*field / (peer ? other->second.*field : 1.0);
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}
