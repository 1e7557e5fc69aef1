#pragma once

class QDialog;
class QDialogButtonBox;

namespace velkora::ui {

// The "Ok" and "Cancelar" buttons of a dialog, accepting and rejecting it;
// the caller places the box in its layout.
QDialogButtonBox* okCancelButtons(QDialog& dialog);

} // namespace velkora::ui
