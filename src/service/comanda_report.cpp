/*
 * Lays out the comanda report as three bands on a strip of paper: a title band with the company,
 * the comanda's number, date and people and the column headings; a detail row per item; and a
 * summary with the item sum, addition, discount and total. layout gives the geometry and data
 * gives the values under the field names the elements name, and preview joins the two for the
 * comanda the cursors show. Positions are in millimetres from the top left of their band, and the
 * page has no margins, so kInset alone keeps text off the edge.
 */
#include "service/comanda_report.h"

#include "base/clock.h"
#include "data/dataset.h"
#include "reports/report_output.h"
#include "reports/report_renderer.h"

namespace velkora::service::comanda_report {

namespace {

using reports::ElementKind;
using reports::ReportElement;
using reports::ValueFormat;

constexpr double kWidth = 69.6; // the paper, in millimetres; no margins
constexpr double kHeight = 231;
constexpr double kInset = 1;       // text keeps clear of the paper's edge
constexpr double kLine = 4;        // a line of 8-point text
constexpr double kSmallLine = 3.5; // a line of 7-point text

const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// The defaults are 8-point, regular and left-aligned. A brace list such as {7} overrides only the
// size and keeps the other two defaults.
struct Style {
    double size = 8;
    bool bold = false;
    Qt::Alignment alignment = kLeft;
};

ReportElement label(const QString& text, const QRectF& rect, Style style = {}) {
    ReportElement e;
    e.text = text;
    e.rect = rect;
    e.fontSize = style.size;
    e.bold = style.bold;
    e.alignment = style.alignment;
    return e;
}

// A field is a label with no fixed text: at print time it shows the named value, formatted as
// format and drawn in the label's style.
ReportElement field(const QString& name, const QRectF& rect, ValueFormat format, Style style = {}) {
    ReportElement e = label(QString(), rect, style);
    e.kind = ElementKind::Field;
    e.field = name;
    e.format = format;
    return e;
}

// A rule across the paper whose line lies at y.
ReportElement rule(double y) {
    ReportElement e;
    e.kind = ElementKind::Rule;
    // The rule is 1 mm tall and centred on y, so rule(6) covers 5.5 to 6.5.
    e.rect = QRectF(0, y - 0.5, kWidth, 1);
    return e;
}

// The item columns: description, quantity, "x", unit price, item value.
const QRectF kNameColumn(kInset, 0, 29, kSmallLine);
// The columns sit side by side: name 1 to 30, quantity 30 to 38, "x" 38 to 41, price 41 to 55, and
// value from 55 to 68.6, since its width is 69.6 - 55 - 1 = 13.6. Each column has top 0 and one
// small line of height; at() places a column at another top and height.
const QRectF kQuantityColumn(30, 0, 8, kSmallLine);
const QRectF kTimesColumn(38, 0, 3, kSmallLine);
const QRectF kPriceColumn(41, 0, 14, kSmallLine);
const QRectF kValueColumn(55, 0, kWidth - 55 - kInset, kSmallLine);

// at() keeps the column's x and width, so heading cells line up over the detail cells.
QRectF at(const QRectF& column, double top, double height) {
    return QRectF(column.x(), top, column.width(), height);
}

reports::ReportBand title(const QString& company, const QDateTime& printedAt) {
    // The printable width is 69.6 - 2 = 67.6.
    const double fieldWidth = kWidth - 2 * kInset;
    const Style small{7};
    const Style head{7, true};
    reports::ReportBand band;
    // The last heading line ends at 27.5 + 4 = 31.5, and the closing rule at 32 spans 31.5 to
    // 32.5.
    band.height = 32;
    band.elements = {
        label(company, QRectF(kInset, 0, fieldWidth, 5), {9, true, kCentre}),
        rule(6),
        label(QStringLiteral("COMANDA Nº :"), QRectF(kInset, 7, 21, kLine)),
        field(QStringLiteral("Codigo"), QRectF(24, 7, 40, kLine), ValueFormat::General),
        label(QStringLiteral("Data :"), QRectF(kInset, 11, 10, kLine)),
        field(QStringLiteral("Data"), QRectF(11, 11, 40, kLine), ValueFormat::Date),
        label(QStringLiteral("Data / Hora ") +
                  printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
              QRectF(kInset, 15, fieldWidth, kLine)),
        label(QStringLiteral("CLIENTE:"), QRectF(kInset, 19, 12, kSmallLine), small),
        field(QStringLiteral("Nome"), QRectF(13, 19, kWidth - 13 - kInset, kSmallLine),
              ValueFormat::Text, small),
        label(QStringLiteral("FUNCIONARIO:"), QRectF(kInset, 22.5, 19, kSmallLine), small),
        field(QStringLiteral("Entregador"), QRectF(21, 22.5, kWidth - 21 - kInset, kSmallLine),
              ValueFormat::Text, small),
        rule(26.5),
        label(QStringLiteral("Descricao"), at(kNameColumn, 27.5, kLine), head),
        label(QStringLiteral("Qtd"), at(kQuantityColumn, 27.5, kLine), {7, true, kCentre}),
        label(QStringLiteral("P Uni."), at(kPriceColumn, 27.5, kLine), {7, true, kCentre}),
        label(QStringLiteral("Vr Item"), at(kValueColumn, 27.5, kLine), {7, true, kRight}),
        rule(band.height), // closes the band at its bottom edge
    };
    return band;
}

reports::ReportBand detail() {
    // A name too long for its column goes on over more lines: the whole name
    // prints, the numbers stay on the row's first line.
    ReportElement name = field(QStringLiteral("NomeProduto"), kNameColumn, ValueFormat::Text, {7});
    name.wordWrap = true;
    reports::ReportBand band;
    band.height = kSmallLine;
    band.elements = {
        name,
        field(QStringLiteral("Quantidade"), kQuantityColumn, ValueFormat::Text,
              {7, false, kCentre}),
        label(QStringLiteral("x"), kTimesColumn, {7, false, kCentre}),
        field(QStringLiteral("Valor"), kPriceColumn, ValueFormat::Money, {7, false, kCentre}),
        field(QStringLiteral("ValorTotal"), kValueColumn, ValueFormat::Money, {7, false, kRight}),
    };
    return band;
}

reports::ReportBand summary() {
    // Captions run from 1 to 41 and values from 41 to 68.6, so every amount is right-aligned at
    // the same edge as the item values.
    const QRectF captions(kInset, 0, 40, kLine);
    const QRectF values(41, 0, kWidth - 41 - kInset, kLine);
    const auto line = [](const QRectF& column, double top) { return at(column, top, kLine); };
    ReportElement itemSum = field(QStringLiteral("ValorTotal"), line(values, 1.5),
                                  ValueFormat::Money, {8, false, kRight});
    // As a Sum, the element adds ValorTotal over the detail rows when printed. Total, by contrast,
    // is the header's stored value printed as given.
    itemSum.kind = ElementKind::Sum; // "###,##0.00"
    // The item sum, plus the addition, less the discount, gives the total.
    reports::ReportBand band;
    // The band's height of 24 leaves room for the "Obs:" line, which ends at 19 + 4 = 23.
    band.height = 24;
    band.elements = {
        rule(0.5),
        label(QStringLiteral("TOTAL                     R$ :"), line(captions, 1.5)),
        itemSum,
        label(QStringLiteral("TOTAL ACRESCIMO R$ :"), line(captions, 5.5)),
        field(QStringLiteral("Acrescimo"), line(values, 5.5), ValueFormat::Money,
              {8, false, kRight}),
        label(QStringLiteral("TOTAL DESCONTO R$ :"), line(captions, 9.5)),
        field(QStringLiteral("Desconto"), line(values, 9.5), ValueFormat::Money,
              {8, false, kRight}),
        label(QStringLiteral("TOTAL R$ :"), line(captions, 13.5), {8, true}),
        field(QStringLiteral("Total"), line(values, 13.5), ValueFormat::Money, {8, true, kRight}),
        rule(18),
        label(QStringLiteral("Obs:"), line(captions, 19), {8, true}),
    };
    return band;
}

} // namespace

// The page is exactly the strip's size with zero margins, so every x in the bands is measured from
// the paper's edge.
reports::ReportLayout layout(const QString& company, const QDateTime& printedAt) {
    reports::ReportLayout l;
    l.documentName = QStringLiteral("Impressão para Impressoras Não Fiscal!");
    l.pageSize = QSizeF(kWidth, kHeight);
    l.margins = QMarginsF(0, 0, 0, 0);
    l.title = title(company, printedAt);
    l.detail = detail();
    l.summary = summary();
    return l;
}

reports::ReportData data(const CustomerReceipt& comanda, const QDate& date) {
    reports::ReportData d;
    // The header values are set once for the whole report; Data comes from the caller, not from
    // the receipt.
    d.values = {{QStringLiteral("Codigo"), comanda.code},
                {QStringLiteral("Data"), date},
                {QStringLiteral("Nome"), comanda.customer},
                {QStringLiteral("Entregador"), comanda.waiter},
                {QStringLiteral("Acrescimo"), comanda.addition},
                {QStringLiteral("Desconto"), comanda.discount},
                {QStringLiteral("Total"), comanda.total}};
    for (const CustomerReceipt::Item& item : comanda.items) {
        // When fractionText returns a non-empty text, it replaces the number. Otherwise the
        // quantity is formatted in General form.
        const QString fraction = CustomerReceipt::fractionText(item.quantity);
        d.rows.append(
            {{QStringLiteral("NomeProduto"), item.name},
             {QStringLiteral("Quantidade"),
              fraction.isEmpty() ? reports::formatValue(item.quantity, ValueFormat::General)
                                 : fraction},
             {QStringLiteral("Valor"), item.unitPrice},
             {QStringLiteral("ValorTotal"), item.total}});
    }
    return d;
}

void preview(QWidget* parent, const QString& company, data::Dataset& orders, data::Dataset& items) {
    // The receipt and the date are both read from the cursors as they are at this moment, and the
    // print time is taken from the Clock.
    const CustomerReceipt comanda = CustomerReceipt::ofComanda(orders, items);
    reports::showPreview(parent, layout(company, Clock::now()),
                         data(comanda, orders.asDate(QStringLiteral("Data"))));
}

} // namespace velkora::service::comanda_report
