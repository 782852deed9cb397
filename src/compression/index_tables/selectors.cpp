/*
 * Binds the colour-index table calls declared in `hvml` to their namesakes in `hvml::compression`,
 * both those that share tables through the cache and those that fill or change a table's entries.
 */
#include "compression/index_tables/table_cache.h"
#include "compression/index_tables/tables.h"
#include "core/dispatch/serve.h"

namespace hvml {
namespace {

constexpr Row kRows[] = {
    Serve<BuildColorIndexTable, compression::BuildColorIndexTable>,
    Serve<AcquireColorIndexTable, compression::AcquireColorIndexTable>,
    Serve<ReleaseColorIndexTable, compression::ReleaseColorIndexTable>,
    Serve<LockColorIndexTable, compression::LockColorIndexTable>,
    Serve<MakeColorIndexTable, compression::MakeColorIndexTable>,
    Serve<DisposeColorIndexTable, compression::DisposeColorIndexTable>,

    Serve<FillEntriesByBrightness, compression::FillEntriesByBrightness>,
    Serve<BuildGrayIndexTable, compression::BuildGrayIndexTable>,
    Serve<BuildIndexConversionTable, compression::BuildIndexConversionTable>,
    Serve<WidenTableEntries8, compression::WidenTableEntries8>,
    Serve<WidenTableEntries16, compression::WidenTableEntries16>,
    Serve<ReverseTableEntryBytes, compression::ReverseTableEntryBytes>,
};

}  // namespace

// Without `extern` this constexpr variable would be local to its source file, and the group could
// not be named from another.
extern constexpr SelectorGroup kIndexTableSelectors = kRows;

}  // namespace hvml
