// Contact scenes of the run benchmark: pyramids of boxes and falling discs.
#pragma once

void register_collision_benchmarks();
// Frame-rate and resting-drift ratios of this engine to Box2D and Chipmunk.
void print_collision_ratios();
