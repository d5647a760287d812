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

// A scene's figures for one engine: ms is the processor time per simulated
// second, first and second the scene's two accuracy figures.
struct figures {
  double ms = 0, first = 0, second = 0;
};
using figure_results = std::map<std::string, std::map<std::string, figures>>;  // scene -> engine -> figures

// Prints every scene's figures and their ratios to Box2D's and Chipmunk's.
inline void print_figure_table(const figure_results& results) {
  if (results.empty()) return;
  std::printf("\n%-10s %12s %12s %12s %12s %12s %12s %12s %12s %12s\n", "scene", "ms/s", "ms/box2d", "ms/chip",
              "first", "first/box2d", "first/chip", "second", "second/box2d", "second/chip");
  for (const auto& [name, engines] : results) {
    std::printf("%-10s %12s %12s %12s %12s %12s %12s %12s %12s %12s\n", name.c_str(),
                figure_text(engines, &figures::ms).c_str(), figure_text(engines, &figures::ms, "box2d").c_str(),
                figure_text(engines, &figures::ms, "chipmunk").c_str(),
                figure_text(engines, &figures::first).c_str(),
                figure_text(engines, &figures::first, "box2d").c_str(),
                figure_text(engines, &figures::first, "chipmunk").c_str(),
                figure_text(engines, &figures::second).c_str(),
                figure_text(engines, &figures::second, "box2d").c_str(),
                figure_text(engines, &figures::second, "chipmunk").c_str());
  }
}
