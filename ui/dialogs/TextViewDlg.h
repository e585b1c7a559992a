#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class QWidget;

// Shows text read-only in the fixed font named by the settings, modal over parent.
void ShowTextView(QWidget* parent, const std::string& title, std::string_view text,
                  const std::string& fontName, uint32_t fontSize);
