#pragma once
// For the tests of the safe save only; the game leaves the hook null.
//
// save_profile calls the hook once the new bytes have reached the disk in the
// temporary file and before that file replaces the slot file. Returning false
// stops the save right there, the way a failed rename or a crash at that moment
// would stop it: the temporary file is removed and the slot file is left alone.

extern bool (*slot_save_before_replace)(const char *temp_name, const char *slot_name); // null in the game
