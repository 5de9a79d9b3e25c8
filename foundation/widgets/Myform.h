#pragma once
// Scaling of forms laid out for a screen 1024 pixels wide.
class QWidget;

class Myform
{
public:
    // Scales the form by the ratio of the form's screen width to 1024 when that changes its width.
    static void ScaleToScreen(QWidget *form);
    // Same against a given screen width (tests, and forms not yet on a screen).
    static void ScaleToScreen(QWidget *form, int screenWidth);
};
