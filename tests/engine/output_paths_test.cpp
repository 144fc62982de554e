// The names a user may give a layer set or a shortened file.
#include "engine/output_paths.h"

#include <gtest/gtest.h>

namespace quarvel::test {
namespace {

TEST(OutputPathsTest, NamesWindowsKeepsForDevicesAreRefusedInAnyCaseAndWithAnyExtension) {
  for (const char* name : {"con", "CON", "Prn", "aux.mif", "NUL.txt", "com1", "COM9.gml", "lpt1",
                           "Lpt9.tar.gz", "con .x", "aux."}) {
    EXPECT_EQ(FaultOfName(name), NameFault::ReservedDeviceName) << name;
  }
  // Only the whole first part of the name counts.
  for (const char* name : {"console", "conx", "com", "com0", "com10", "lpt", "lpt0", "xnul",
                           "con_ta", "nul-1.gml", "a.con", "delivery"}) {
    EXPECT_EQ(FaultOfName(name), NameFault::None) << name;
  }
}

TEST(OutputPathsTest, AnUnsafeCharacterIsToldBeforeADeviceName) {
  EXPECT_EQ(FaultOfName("con/x"), NameFault::PathSeparator);
  EXPECT_EQ(FaultOfName("con?"), NameFault::ForbiddenCharacter);
}

}  // namespace
}  // namespace quarvel::test
