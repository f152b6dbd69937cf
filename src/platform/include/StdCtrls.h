// Standard controls.
#pragma once

#include "Controls.h"

// A multi-line text that is never shown: the system uses its Lines as a work
// buffer for files.
class TMemo : public TComponent {
 public:
  using TComponent::TComponent;
  TStringList& Lines() { return lines_; }
  bool Visible = false;

 private:
  TStringList lines_;
};
