#pragma once

#include <QString>

namespace velkora::delivery {

// A customer whose telephone matches the number typed, as the pick list
// shows it when more than one does.
struct PhoneMatch {
    double code = 0;
    QString name;
    QString phone;
    QString address;
};

} // namespace velkora::delivery
