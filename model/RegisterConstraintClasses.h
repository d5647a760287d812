// The start-up registration of the constraint classes by name and code,
// and the values all constraints share.
#pragma once

void RegisterConstraintClasses();
// The rope family: the pin, the rope, the locking hinge and the rod.
void RegisterRopeClasses();
void RegisterSlotClass();
// The springs and dampers.
void RegisterSpringClasses();
// The actuators and motors.
void RegisterPistonClasses();
// The gear, its meshing constraint and its contact points.
void RegisterGearClasses();
