#include "FakeUserKeyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>

FakeUserKeyboard::FakeUserKeyboard()
    : m_display(XOpenDisplay(nullptr))
{
    if (!m_display)
        throw std::runtime_error("no X display");
}

FakeUserKeyboard::~FakeUserKeyboard()
{
    for (int kc : m_boundKeycodes) {
        KeySym none[2] = {NoSymbol, NoSymbol};
        XChangeKeyboardMapping(m_display, kc, 2, none, 1);
    }
    XSync(m_display, False);
    XCloseDisplay(m_display);
}

int FakeUserKeyboard::keycode(unsigned long keysym) const
{
    const int kc = XKeysymToKeycode(m_display, keysym);
    if (!kc)
        throw std::runtime_error("keysym has no key");
    return kc;
}

void FakeUserKeyboard::grabElsewhere(unsigned long keysym)
{
    XGrabKey(m_display, keycode(keysym), 0, DefaultRootWindow(m_display), False, GrabModeAsync, GrabModeAsync);
    XSync(m_display, False);
}

void FakeUserKeyboard::press(unsigned long keysym)
{
    XTestFakeKeyEvent(m_display, static_cast<unsigned>(keycode(keysym)), True, CurrentTime);
    XSync(m_display, False);
}

void FakeUserKeyboard::release(unsigned long keysym)
{
    XTestFakeKeyEvent(m_display, static_cast<unsigned>(keycode(keysym)), False, CurrentTime);
    XSync(m_display, False);
}

void FakeUserKeyboard::tap(unsigned long keysym)
{
    press(keysym);
    release(keysym);
}

void FakeUserKeyboard::bindSpareKey(unsigned long keysym)
{
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(m_display, &minKeycode, &maxKeycode);
    int per = 0;
    KeySym* syms = XGetKeyboardMapping(m_display, static_cast<KeyCode>(minKeycode), maxKeycode - minKeycode + 1, &per);
    int spare = 0;
    for (int kc = maxKeycode; kc >= minKeycode && !spare; --kc) {
        bool empty = true;
        for (int j = 0; j < per; ++j)
            empty = empty && syms[(kc - minKeycode) * per + j] == NoSymbol;
        if (empty)
            spare = kc;
    }
    XFree(syms);
    if (!spare)
        throw std::runtime_error("no spare keycode");
    KeySym bound[2] = {keysym, keysym};
    XChangeKeyboardMapping(m_display, spare, 2, bound, 1);
    XSync(m_display, False);
    m_boundKeycodes.push_back(spare);
}

std::vector<unsigned long> FakeUserKeyboard::keyboardMapping() const
{
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(m_display, &minKeycode, &maxKeycode);
    int per = 0;
    KeySym* syms = XGetKeyboardMapping(m_display, static_cast<KeyCode>(minKeycode), maxKeycode - minKeycode + 1, &per);
    std::vector<unsigned long> mapping(syms, syms + static_cast<size_t>(per * (maxKeycode - minKeycode + 1)));
    XFree(syms);
    return mapping;
}
