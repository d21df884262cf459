// The conflict rule between the step an actor already has (running or waiting) and a step that
// arrives for it, decided by their priority classes. Used by the actors' acceptance and by the
// step queueing.
#pragma once

#include <cstdint>

class MWSequenceElement;

// Answers 0 to refuse the incoming step, 1 to queue it after the present one, 2 to put it
// ahead (the present one goes on afterwards), 3 to let it replace the present one.
int32_t ResolveSequenceConflict(const MWSequenceElement& present,
                                const MWSequenceElement& incoming);
