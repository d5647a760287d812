// Start-up registration of the forces and torques, and of the interaction
// groups and field constraints of a world.
#pragma once

void RegisterForceClasses();

void RegisterFieldClasses();
