// A file of the system that builds a widget of its own.
#include <QWidget>
