#pragma once
// The date and position texts of one photograph, as the dataset gives them:
// shown over the view, never parsed here.
#include <QString>

struct PhotoInfo {
    QString time;
    QString longitude;
    QString latitude;
    QString altitude;
};
