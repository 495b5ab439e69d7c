#include "docbin/summary.h"

namespace calvera::docbin {

std::optional<doc::CoreProps> read_summary_info(ByteSpan)
{
    return std::nullopt;
}

}
