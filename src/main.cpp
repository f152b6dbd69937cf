#include "MainUnit.h"

int main() { return PelomiraMain(); }
