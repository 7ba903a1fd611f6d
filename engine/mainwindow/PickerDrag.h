#pragma once
// Set while the main window drags a file out of the program for the plugin picker.
extern bool DraggingOutOfProgram;
