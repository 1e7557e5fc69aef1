/*
 * Holds the numbering, pricing and duplicate-telephone rules as free functions on a dataset or
 * plain values, apart from any window.
 */
#include "registers/register_rules.h"

#include "data/code_allocator.h"
#include "data/dataset.h"

namespace velkora::registers {

double proposeCode(data::Dataset& dataset) {
    dataset.setIndexName(QString());
    const double code = data::CodeAllocator::next(dataset.database(), dataset.table());
    const double firstCandidate =
        double(data::CodeAllocator::rowCount(dataset.database(), dataset.table()) + 1);
    // Example: 10 rows with codes 1 to 12 in use give firstCandidate 11 and code 13. Since 13 >
    // 11, the cursor is left on code 12.
    if (code > firstCandidate)
        dataset.findKey(code - 1);
    return code;
}

double salePrice(std::optional<double> cost, std::optional<double> margin) {
    const long double c = cost.value_or(0.0);
    const long double m = margin.value_or(0.0);
    // Example: cost 10 and margin 25 give 10 × 25 / 100 + 10 = 12.5.
    return double(c * m / 100.0L + c);
}

bool isTelephoneTaken(data::Dataset& byTelephone, const QString& telephone) {
    if (byTelephone.indexName().compare(QLatin1String("FoneKey"), Qt::CaseInsensitive) != 0)
        byTelephone.setIndexName(QStringLiteral("FoneKey"));
    // The cursor is refreshed before the search so that rows written since it was opened are
    // found.
    byTelephone.refresh();
    return byTelephone.findKey(telephone);
}

} // namespace velkora::registers
