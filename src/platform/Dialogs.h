// Modal dialogs. Each runs a nested message loop; tests answer them from a
// script (see TestSeams.h).
#pragma once

#include <string>

void ShowMessage(const std::string& text);

// Asks for a text; true when confirmed with OK, and value then holds the text.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& defaultValue);
