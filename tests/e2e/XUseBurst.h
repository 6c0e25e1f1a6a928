// Bursts of real X input for a random session with the program: pointer
// moves over character cells, hex cells and everything around them, typed
// hex digits, navigation keys and the encoding menu, with the program
// stopped and resumed between any two of them. Each burst ends with a
// byte typed over a cell, a value that cell has not held during the burst,
// so its arrival in the file says the program has handled the whole burst.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "XUseModel.h"

namespace xuse {

// Where the program's window stands on the screen.
struct ScreenPlace {
    int windowLeft = 0;  // the top-level window, its menu bar included
    int windowTop = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    int clientTop = 0;   // the client area's top edge; its left edge is windowLeft
    int viewTitleX = 0;  // the centre of the menu title Отображение
    int screenWidth = 0;
    int screenHeight = 0;
};

enum class ActionKind {
    Move,      // the pointer to x, y on the screen
    Digit,     // a hex digit typed
    NavKey,    // a navigation key, maybe with Shift or Ctrl
    Shift,     // Shift pressed and let go alone: nothing happens, but it parts two moves
    MenuClick, // a click on the pointer's place, the menu title
    MenuKey,   // a key while a menu is open; the one with an encoding chooses it
    Stop,      // the program stopped (SIGSTOP)
    Resume,    // and let go on (SIGCONT)
    Pause,     // xdotool waits a moment
};

struct Action {
    ActionKind kind = ActionKind::Move;
    int x = 0;
    int y = 0;
    std::string key;    // xdotool's name of the key
    UINT vk = 0;        // NavKey
    char digit = 0;     // Digit
    int encoding = -1;  // MenuKey: the encoding this key chooses, -1 for none
    int pauseMs = 0;
};

std::string Describe(const Action& action, const ScreenPlace& place);
// The arguments of one xdotool call that sends the burst; the stops go to
// this pid.
std::string XdotoolArguments(const std::vector<Action>& actions, pid_t pid);
// What the action does, in the model.
void Apply(XSessionModel& model, const Action& action, const ScreenPlace& place);

struct Burst {
    std::vector<Action> actions;
    int steps = 0;  // input drawn at random; the closing byte and the timing are not counted
    std::uint64_t closingOffset = 0;
    std::uint8_t closingValue = 0;
    int chosenEncoding = -1;  // the menu closes the burst, choosing this
    int stops = 0;
};

class BurstGenerator {
public:
    // typeAhead: the burst goes on after the menu has been chosen from,
    // without waiting for it to close. menus: bursts may end with the
    // encoding menu; without it none does (the draws stay the same).
    BurstGenerator(std::uint64_t seed, const ScreenPlace& place, bool typeAhead = false, bool menus = true);
    // The next burst of at most maxSteps random steps, worked into the
    // model as it is drawn.
    Burst Next(XSessionModel& model, int maxSteps);

private:
    struct Point {
        int x, y;
        bool operator==(const Point&) const = default;
    };
    // Draws a place to move to, on the screen.
    Point DrawMoveTarget(const XSessionModel& model);
    Point InRect(const RECT& clientRect);
    Point OffTheWindow(bool rightOfIt);
    // Adds a move to the burst, parted from the moves before it by Shift
    // when merging them could change what they do; false when the point
    // would not move the pointer at all.
    bool AddMove(Burst& burst, XSessionModel& model, Point to);
    void Add(Burst& burst, XSessionModel& model, const Action& action);
    void AddClosingByte(Burst& burst, XSessionModel& model, const FileImage& before, std::size_t logStart);
    void AddMenu(Burst& burst, XSessionModel& model);
    void AddTiming(Burst& burst);
    int Uniform(int low, int high);  // inclusive
    bool Chance(double p);

    std::mt19937_64 m_rng;
    ScreenPlace m_place;
    Point m_pointer{-1, -1};
    // The run of moves since the last other input: where it began and the
    // most any of its moves does.
    bool m_inRun = false;
    Point m_runStart{-1, -1};
    XSessionModel::Effect m_runMost = XSessionModel::Effect::None;
    bool m_first = true;
    bool m_typeAhead = false;
    bool m_menus = true;
};

}  // namespace xuse
