#pragma once

#include "numbers/money.h"
#include "pix/pix_settings.h"

#include <QDialog>
#include <optional>

namespace velkora::delivery {

// The Pix code of a delivery's total on screen, large enough to scan from a
// phone at arm's length, with the amount and who receives it, for a
// customer who pays before the order leaves.
class PixCodeDialog : public QDialog {
    Q_OBJECT

public:
    PixCodeDialog(const pix::PixReceiver& receiver, numbers::Money amount,
                  std::optional<double> order, QWidget* parent = nullptr);

    const QString& payload() const { return m_payload; }

private:
    QString m_payload;
};

} // namespace velkora::delivery
