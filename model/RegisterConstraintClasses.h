// The start-up registration of the constraint classes by name and code,
// and the values all constraints share.
#pragma once

void RegisterConstraintClasses();
