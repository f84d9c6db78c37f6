#pragma once

#include <vector>

struct _XDisplay;

// The user's hands in desktop tests: key presses synthesised with XTest on a
// connection of the test's own, which Talvinko did not inject.
class FakeUserKeyboard {
public:
    FakeUserKeyboard();
    ~FakeUserKeyboard();
    FakeUserKeyboard(const FakeUserKeyboard&) = delete;
    FakeUserKeyboard& operator=(const FakeUserKeyboard&) = delete;

    void press(unsigned long keysym);
    void release(unsigned long keysym);
    void tap(unsigned long keysym);
    // Binds keysym to a keycode without symbols (like a keyboard whose Fn
    // key reports itself); undone on destruction.
    void bindSpareKey(unsigned long keysym);
    // Another program that holds the key (a passive grab on this
    // connection), until this object goes away.
    void grabElsewhere(unsigned long keysym);
    // The whole core keyboard mapping, for before/after comparisons.
    std::vector<unsigned long> keyboardMapping() const;

private:
    int keycode(unsigned long keysym) const;

    _XDisplay* m_display;
    std::vector<int> m_boundKeycodes;
};
