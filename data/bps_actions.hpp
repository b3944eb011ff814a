#pragma once
// The four actions of a BPS patch, in the low two bits of an action's number.
enum Action_bps { source_read = 0, target_read = 1, source_copy = 2, target_copy = 3 };
