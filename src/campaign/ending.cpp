#include "campaign/ending.h"

// Not built yet: the credits come with mission 4.
void play_ending(int)
{
}
