#pragma once

#include <string>
#include <vector>

#include "platform/Label.h"

namespace pelmar::ui {

// The windows as they were designed: every control with its place and size in twips
// (1/1440 inch, 15 to a pixel at 96 dpi; see pixels()) from the top-left corner of the inner area, its
// colours as 0x00BBGGRR (a top byte 0x80 names a system colour) and its font. The windows
// are built from these tables, and the tests hold the built widgets against them.

enum class ControlKind { Panel, Line, Label, TextBox, CheckBox, Button, List };

// No colour: a transparent label, a panel without border, or the platform's default text.
inline constexpr Colour kNoColour = 0xFFFFFFFF;

struct FontDesign {
    std::string family;  // empty: the window's font
    double points = 0;
    bool bold = false;
};

struct ControlDesign {
    std::string name;  // a member of a control array as "qsodate[3]"
    ControlKind kind = ControlKind::Label;
    // A line: left is its x, top and height its vertical extent, width 0.
    int left = 0, top = 0, width = 0, height = 0;
    Colour back = kNoColour;
    Colour text = kNoColour;
    Colour border = kNoColour;  // panels; for a line its colour
    FontDesign font;
    std::string caption;  // UTF-8
    bool singleBorder = false;
    bool visible = true;
    bool leftAligned = false;  // labels centre their text unless this is set
    bool rounded = false;      // panels with rounded corners
    std::string tooltip;
    // For a screen reader, where the caption does not say what the control is; controls
    // that name a QSO are named from the window model instead.
    std::string accessibleName;
    std::string accessibleDescription;
};

struct WindowDesign {
    std::string name;
    std::string caption;
    int width = 0, height = 0;  // the inner area, in twips
    Colour back = kNoColour;    // kNoColour: the platform's default
    FontDesign font;
    std::vector<ControlDesign> controls;
    // The names of the controls that take the keyboard focus, in tab order.
    std::vector<std::string> tabOrder;
};

struct MenuDesign {
    std::string name;
    std::string caption;  // design caption; the window model may change it at run time
    std::string parent;   // empty: an item of the menu bar
};

const WindowDesign& mainWindowDesign();
const WindowDesign& autorInfoDesign();
const WindowDesign& limitsDesign();
const WindowDesign& backupFilesDesign();
// The menu tree of the main window, each menu's items right after it, in menu-bar order.
const std::vector<MenuDesign>& mainMenuDesign();

// Lists, text boxes, check boxes and buttons lie in front of labels and lines, labels in
// front of panels: a higher layer is in front.
int stackingLayer(ControlKind kind);

// Pixels for twips at the screen's logical dots per inch, the density the fonts' points are
// drawn at: a larger font setting makes the controls larger with their text, so none clips.
// Where Qt scales the whole window instead, the logical density stays 96.
int pixels(int twips);
int pixels(int twips, double dpi);
double pixelsPerInch();

}  // namespace pelmar::ui
