// The parameter list of a configured controller: its shape (name, value, ... an empty name) and
// which names fill which fields. The values of a whole controller read through the maker's
// library are checked in vendorlibs_test.cpp.

#include <gtest/gtest.h>

#include <string>

#include "model/ctrltypes.h"
#include "model/paramlist.h"

namespace {

// A list from its texts; the empty name that ends it is added.
std::string List(std::initializer_list<std::string> texts)
{
    std::string list;
    for (const std::string& text : texts) list += text + '\0';
    return list + '\0';
}

ControllerParameters Read(const std::string& list)
{
    ControllerParameters parameters;
    ReadParameterList(list.c_str(), &parameters);
    return parameters;
}

}  // namespace

TEST(ParameterList, EmptyValuesAndForeignNamesDoNotEndTheWalk)
{
    ControllerParameters p = Read(List({"Ctrl1:SPID", "", "Mode", "1", "Ctrl1:DN2", "", "Ctrl1:DN", "555"}));
    EXPECT_TRUE(p.hasSPID);
    EXPECT_STREQ("", p.SPID);
    EXPECT_TRUE(p.hasDN2);
    EXPECT_STREQ("555", p.DN);
    EXPECT_FALSE(p.hasProtocol);
    EXPECT_FALSE(p.hasSPID2);
}

TEST(ParameterList, LongerNamesAreTestedFirstAndALaterNameWins)
{
    ControllerParameters p = Read(List({"X:SPID2", "2", "X:DN2", "4", "X:SPID", "1", "X:SPID", "11", "X:DN", "3",
                                        "X:PROTOCOL", "NI1 3", "Y:PROTOCOL", "DSS1"}));
    EXPECT_STREQ("11", p.SPID);
    EXPECT_STREQ("2", p.SPID2);
    EXPECT_STREQ("3", p.DN);
    EXPECT_STREQ("4", p.DN2);
    EXPECT_EQ(ProtoNone, p.protocol);  // "DSS1" came last: no protocol number
}

TEST(ParameterList, NamesWithoutAColonAndAnAbsentListFillNothing)
{
    ControllerParameters p = Read(List({"SPID", "1", "PROTOCOL", "2", "DN", "3"}));
    ControllerParameters none;
    ReadParameterList(nullptr, &none);
    for (const ControllerParameters* q : {&p, &none}) {
        EXPECT_FALSE(q->hasSPID || q->hasSPID2 || q->hasDN || q->hasDN2 || q->hasProtocol);
        EXPECT_STREQ("", q->SPID);
    }
}

TEST(ParameterList, AValueLongerThanItsFieldIsCutToIt)
{
    std::string longValue(400, '7');
    ControllerParameters p = Read(List({"X:SPID", longValue}));
    EXPECT_EQ(std::string(ControllerParameters::kTextSize - 1, '7'), p.SPID);
}

TEST(ParameterList, ProtocolNumberStandsOnItsOwnAtTheEnd)
{
    const struct { const char* value; int protocol; } cases[] = {
        {"DSS1 6", 6}, {"NI1\t3", 3}, {"5", 5}, {"0", 0}, {"7", 7}, {"DSS1 8", ProtoNone}, {"DSS1", ProtoNone},
        {"1TR6", ProtoNone}, {"", ProtoNone}, {"DSS1 ", ProtoNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.protocol, ProtocolOfParameter(c.value));
    }
}
