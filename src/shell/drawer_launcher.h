#pragma once

#include <QString>
#include <functional>

class QMenu;
class QWidget;

namespace velkora::shell {

// Adds the cash drawer's items to the Financeiro menu: "Abrir Caixa",
// "Sangria", "Suprimento", "Fechar Caixa" and "2ª Via do Fechamento", each for this computer's
// drawer (its host name is the terminal), done by the user `operatorName`
// gives when the item is chosen. `differenceLimitText` is the setting's
// text (not money: 0,00).
void addDrawerItems(QMenu* menu, QWidget* parent, std::function<QString()> operatorName,
                    const QString& company, const QString& differenceLimitText);

// This computer's name as a drawer's terminal.
QString drawerTerminal();

} // namespace velkora::shell
