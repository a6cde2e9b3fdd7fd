// Admission of the catalogue's system calls (tickets, spacing from the start of a holding,
// abandoned calls that block their source), read permits that stay revoked, and the process
// registry that binds by object identity.
#include "Moorlane/catalog/CatalogProcessRegistry.h"
#include "Moorlane/catalog/CatalogReadPermit.h"
#include "Moorlane/catalog/CatalogSourceAdmission.h"
#include "tests/Moorlane/tiles/FakeApp.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Kind = CatalogSourceKind;

TEST(CatalogAdmission, OneOwnerKeepsItsTicketAndOthersWaitASecondFromItsStart) {
    CatalogSourceAdmission admission;
    const Uuid round = Uuid::random();
    const Uuid request = Uuid::random();
    const auto lease = admission.reserve(Kind::ax, round, 10);
    ASSERT_TRUE(lease);
    EXPECT_EQ(lease->owner, round);
    EXPECT_EQ(admission.reserve(Kind::ax, round, 50), lease);
    EXPECT_FALSE(admission.reserve(Kind::ax, request, 10.5));
    // The other source is apart.
    EXPECT_TRUE(admission.reserve(Kind::cg, request, 10.5));
    admission.callerEnded(*lease);
    // Spacing counts from the start of the holding at 10, not from the reserve at 50.
    EXPECT_FALSE(admission.reserve(Kind::ax, request, 10.999));
    const auto next = admission.reserve(Kind::ax, request, 11.0);
    ASSERT_TRUE(next);
    EXPECT_NE(next->ticket, lease->ticket);
    // A late answer of the earlier holding neither frees nor blocks the new one.
    admission.callerEnded(*lease);
    admission.physicalCallReturned(*lease);
    EXPECT_FALSE(admission.beginPhysicalCall(*lease));
    EXPECT_TRUE(admission.beginPhysicalCall(*next));
}

TEST(CatalogAdmission, OneCallPerSourceAndAnAbandonedCallBlocksIt) {
    CatalogSourceAdmission admission;
    const Uuid owner = Uuid::random();
    const auto lease = admission.reserve(Kind::cg, owner, 0);
    ASSERT_TRUE(lease);
    EXPECT_TRUE(admission.beginPhysicalCall(*lease));
    EXPECT_FALSE(admission.beginPhysicalCall(*lease));
    admission.physicalCallReturned(*lease);
    EXPECT_TRUE(admission.beginPhysicalCall(*lease));
    // The owner gives up while its call hangs: nobody gets the source, the owner neither.
    admission.callerEnded(*lease);
    EXPECT_FALSE(admission.reserve(Kind::cg, owner, 100));
    EXPECT_FALSE(admission.reserve(Kind::cg, Uuid::random(), 100));
    EXPECT_FALSE(admission.beginPhysicalCall(*lease));
    admission.physicalCallReturned(*lease);
    EXPECT_TRUE(admission.reserve(Kind::cg, Uuid::random(), 100));
}

TEST(CatalogAdmission, ClockValuesThatAreNotFiniteAreRefused) {
    CatalogSourceAdmission admission;
    for (const double now :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(admission.reserve(Kind::ax, Uuid::random(), now));
    }
    EXPECT_TRUE(admission.reserve(Kind::ax, Uuid::random(), 0));
}

TEST(CatalogReadPermits, ARevokedPermitStaysRevoked) {
    CatalogReadPermit permit;
    EXPECT_TRUE(permit.isAllowed());
    permit.revoke();
    EXPECT_FALSE(permit.isAllowed());
    permit.revoke();
    EXPECT_FALSE(permit.isAllowed());
}

std::shared_ptr<tiletest::FakeApp> application(std::int32_t pid, std::optional<std::string> name) {
    auto made = std::make_shared<tiletest::FakeApp>();
    made->processID = pid;
    made->name = std::move(name);
    return made;
}

TEST(CatalogProcesses, TheSameObjectKeepsItsInstanceAndAnotherGetsANewOne) {
    CatalogProcessRegistry registry;
    const auto mail = application(42, "Mail");
    const CatalogProcess first = registry.bind(mail);
    EXPECT_EQ(first.pid, 42);
    EXPECT_EQ(first.name, "Mail");
    mail->hidden = true;
    mail->name = "Mail\u2028 2";
    const CatalogProcess again = registry.bind(mail);
    EXPECT_EQ(again.instance, first.instance);
    EXPECT_TRUE(again.isHidden);
    EXPECT_EQ(again.name, "Mail 2");
    EXPECT_EQ(registry.application(first.instance), mail);

    // A relaunch reusing the number is another instance; the old one is gone.
    const auto relaunched = application(42, "Mail");
    const CatalogProcess second = registry.bind(relaunched);
    EXPECT_NE(second.instance, first.instance);
    EXPECT_FALSE(registry.contains(first.instance));
    EXPECT_TRUE(registry.contains(second.instance));
    EXPECT_EQ(registry.process(42), second);
    EXPECT_EQ(registry.snapshot().size(), 1u);

    // A late removal for the earlier object leaves the new binding.
    registry.remove(42, mail);
    EXPECT_TRUE(registry.process(42));
    registry.remove(42, relaunched);
    EXPECT_FALSE(registry.process(42));
    EXPECT_EQ(registry.application(second.instance), nullptr);
}

TEST(CatalogProcesses, NamesAreCleanedAndClipped) {
    CatalogProcessRegistry registry;
    EXPECT_EQ(registry.bind(application(1, std::nullopt)).name, "");
    std::string longName(150, 'a');
    for (int index = 0; index < 30; ++index) {
        longName += "\u20ac"; // three bytes each
    }
    const std::string name = registry.bind(application(2, "\u200d" + longName)).name;
    // Clipped to 200 bytes with the joiner (3 + 150 + 15 whole euro signs), which cleaning then
    // removes.
    EXPECT_EQ(name.size(), 195u);
    EXPECT_EQ(name.substr(0, 150), std::string(150, 'a'));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
