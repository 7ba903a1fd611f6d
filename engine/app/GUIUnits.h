#pragma once
// The GUI framework's units, started in one place before the first form and stopped in reverse
// after the last one is gone.
void StartGUIUnits();
void StopGUIUnits();
