// The start-up registration of the bodies and points: their classes by name
// and code, and the field labels their coordinates-bar fields use.
#pragma once

void RegisterBodyClasses();
