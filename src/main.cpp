/*
 * Exits with the options' answer, or else runs the program.
 */
#include "MainUnit.h"
#include "ProgramOptions.h"

int main(int argc, char** argv) {
  // Zero counts as answered; only a negative result goes on.
  if (const int answered = AnswerProgramOptions(argc, argv); answered >= 0) return answered;
  return PelomiraMain();
}
