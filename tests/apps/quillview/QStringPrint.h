// Lets GoogleTest print a QString in a failure message.
#pragma once

#include <QString>

#include <ostream>

inline void PrintTo(const QString& AText, std::ostream* AOut) {
  *AOut << '"' << AText.toStdString() << '"';
}
