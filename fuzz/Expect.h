#pragma once
// A property a fuzz target checks: one that does not hold stops the run where it broke.

inline void expect(bool holds) {
    if (!holds) __builtin_trap();
}
