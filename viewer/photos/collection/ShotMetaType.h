#pragma once
// Cameras travel by value through signals and slots, queued ones too.
#include <korm/Shot.h>

#include <QMetaType>

Q_DECLARE_METATYPE(korm::Shotf)
