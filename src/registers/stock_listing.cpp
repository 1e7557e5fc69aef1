#include "registers/stock_listing.h"

#include "base/version.h"

namespace velkora::registers::stock_listing {

namespace {

using reports::ElementKind;
using reports::ReportElement;
using reports::ValueFormat;

constexpr double kWidth = 190; // A4 less the margins, in millimetres

ReportElement text(const QString& t, QRectF rect, double size, bool bold,
                   Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    ReportElement e;
    e.text = t;
    e.rect = rect;
    e.fontSize = size;
    e.bold = bold;
    e.alignment = align;
    return e;
}

ReportElement field(const QString& name, double left, double width, ValueFormat format) {
    ReportElement e;
    e.kind = ElementKind::Field;
    e.field = name;
    e.rect = QRectF(left, 0, width, 4);
    e.format = format;
    return e;
}

ReportElement rule(double top) {
    ReportElement e;
    e.kind = ElementKind::Rule;
    e.rect = QRectF(0, top, kWidth, 1);
    return e;
}

} // namespace

reports::ReportLayout layout(const QString& company, const QDateTime& printedAt) {
    reports::ReportLayout l;
    l.documentName = QStringLiteral("Listagem de Produtos");
    l.pageSize = QSizeF(210, 297);
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    l.columnHeader.height = 30;
    l.columnHeader.elements = {
        text(company, QRectF(0, 0, kWidth, 6), 12, true, centre),
        text(QStringLiteral("Listagem de Produtos"), QRectF(0, 7, kWidth, 6), 12, false, centre),
        text(QStringLiteral("Data / Hora de Impressão: ") +
                 printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
             QRectF(0, 14, kWidth, 4), 8, false, right),
        text(QStringLiteral("Código"), QRectF(0, 21, 20, 5), 9, true),
        text(QStringLiteral("Produto"), QRectF(20, 21, 86, 5), 9, true),
        text(QStringLiteral("Preço"), QRectF(106, 21, 23, 5), 9, true),
        text(QStringLiteral("Estoque"), QRectF(129, 21, 30, 5), 9, true),
        rule(27),
    };
    l.detail.height = 4.5;
    l.detail.elements = {field(QStringLiteral("Codigo"), 0, 20, ValueFormat::General),
                         field(QStringLiteral("Produto"), 20, 86, ValueFormat::Text),
                         field(QStringLiteral("Venda"), 106, 23, ValueFormat::Money),
                         field(QStringLiteral("Estoque"), 129, 30, ValueFormat::General)};
    ReportElement page;
    page.kind = ElementKind::PageNumber;
    page.text = QStringLiteral("Página: %1");
    page.rect = QRectF(kWidth - 40, 2, 40, 4);
    page.alignment = right;
    l.pageFooter.height = 7;
    l.pageFooter.elements = {rule(0),
                             text(QStringLiteral("Velkora %1").arg(Version::current().text()),
                                  QRectF(0, 2, kWidth, 4), 8, false, centre),
                             page};
    return l;
}

reports::ReportData data(const QList<Product>& products) {
    reports::ReportData d;
    for (const Product& p : products)
        d.rows.append({{QStringLiteral("Codigo"), p.code},
                       {QStringLiteral("Produto"), p.name},
                       {QStringLiteral("Venda"), p.price},
                       {QStringLiteral("Estoque"), p.stock}});
    return d;
}

} // namespace velkora::registers::stock_listing
