#pragma once

#include <QString>

namespace velkora::updater {

// The updater window's captions and messages.
namespace texts {
inline const QString kCaption = QStringLiteral(" Dravenholts Atualização 3.0");
inline const QString kNoConnectionBox = QStringLiteral("Não há conexão com a Internet Verifique!");
inline const QString kNoConnectionLabel =
    QStringLiteral("Sem Conexão com a internet corrija e tente novamente!");
inline const QString kChecking = QStringLiteral("Verificando a conexão...");
inline const QString kStartProgress = QStringLiteral("0 bytes");
inline const QString kUpdate = QStringLiteral("Atualizar Agora");
inline const QString kUpdateHint = QStringLiteral("Clique para atualizar!");
inline const QString kOpen = QStringLiteral("Abrir Agora");
inline const QString kBackingUp =
    QStringLiteral("Nova versão verificada. Fazendo cópia de segurança dos dados...");
inline const QString kDone = QStringLiteral("Atualização concluída");
inline const QString kCannotStart = QStringLiteral("Não foi possível iniciar o programa ");
} // namespace texts

// "Baixando: 1.234.567 de 2.500.000 total de bytes", or without the total
// when the server does not announce it.
QString progressText(qint64 received, qint64 total);
// "Falha na atualização: <reason> O programa instalado não foi alterado."
QString failureText(const QString& reason);

} // namespace velkora::updater
