// The shared objects, made by start-up and freed when the game leaves.

#include "shell/game_objects.h"

DATAFILE *game_data = nullptr;
BITMAP *title_image = nullptr;
BITMAP *blank_15x15 = nullptr;
BITMAP *blank_3x3 = nullptr;
BITMAP *blank_32x30 = nullptr;
BITMAP *back_buffer = nullptr;
std::FILE *log_file = nullptr;
