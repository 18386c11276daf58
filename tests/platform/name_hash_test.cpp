// Device-wide names as host file names: stable across processes and builds,
// case ignored, any character allowed.
#include "platform/name_hash.h"

#include <gtest/gtest.h>

namespace {

TEST(NameHash, IsFixedAndNamesFilesWithoutRegardToCase) {
  // Processes of a device find each other's sockets, mutexes and queues by
  // these numbers: they never change.
  EXPECT_EQ(platform::name_hash(""), 1469598103934665603ull);
  EXPECT_EQ(platform::name_hash("a"), 4953267810257967366ull);
  EXPECT_EQ(platform::named_object_file(u"NELM/Lumivale"), platform::named_object_file(u"nelm/lumivale"));
  EXPECT_EQ(platform::named_object_file(u"NELM/Lumivale").rfind("nelm_lumivale-", 0), 0u);
  EXPECT_NE(platform::named_object_file(u"a/b"), platform::named_object_file(u"a_b"));
  const std::string long_name = platform::named_object_file(std::u16string(100, u'\u00e9'));
  EXPECT_EQ(long_name.size(), 40u + 1 + 16);
}

}  // namespace
