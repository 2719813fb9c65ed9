#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/query/WalkValue.h"

using namespace engine;

namespace {

WalkValue Literal(std::string_view token, bool quoted = false)
{
    WalkValue v;
    std::string error;
    EXPECT_TRUE(WalkValue::ParseLiteral(token, quoted, v, error)) << error;
    return v;
}

TEST(WalkValueTest, ComparisonsFollowTheToleranceAndTheKindOfValue)
{
    struct Case {
        WalkValue seen;
        const char* op;
        const char* expected;
        bool quoted;
        bool result;
    };
    const Case cases[] = {
        {WalkValue::Number(1.00001), "==", "1", false, true},
        {WalkValue::Number(1.001), "==", "1", false, false},
        {WalkValue::Number(10000.5), "==", "10000", false, true}, // relative beyond 1
        {WalkValue::Number(0.99999), "<", "1", false, false},     // equal within tolerance is not less
        {WalkValue::Number(0.99999), "<=", "1", false, true},
        {WalkValue::Number(0.9), "<", "1", false, true},
        {WalkValue::Number(2.0), ">=", "2.00001", false, true},
        {WalkValue::Number(2.0), ">", "2.00001", false, false},
        {WalkValue::Number(3.0), "!=", "3", false, false},
        {WalkValue::Number(3.0), "==", "3", true, false}, // a quoted "3" is a string
        {WalkValue::String("DemoRoom"), "==", "DemoRoom", false, true},
        {WalkValue::String("DemoRoom"), "==", "DemoRoom", true, true},
        {WalkValue::String("1"), "==", "1", false, true}, // bare numbers still match names
        {WalkValue::String("true"), "==", "true", false, true},
        {WalkValue::String("Boot"), "contains", "oo", false, true},
        {WalkValue::String("Boot"), "!=", "Boot", false, false},
        {WalkValue::String("abc"), ">", "3", false, false}, // ordering needs numbers
        {WalkValue::Bool(true), "==", "true", false, true},
        {WalkValue::Bool(true), "==", "1", false, false},
        {WalkValue::None(), "==", "none", false, true},
        {WalkValue::None(), "==", "null", false, true},
        {WalkValue::None(), "!=", "none", false, false},
        {WalkValue::String("Root/A"), "==", "none", false, false}, // a set reference reads as its path
        {WalkValue::Vector({1, 2, 3}), "==", "[1, 2, 3.00001]", false, true},
        {WalkValue::Vector({1, 2}), "==", "[1,2,3]", false, false},
        {WalkValue::Vector({1, 2, 3}), "!=", "[1,2,4]", false, true},
        {WalkValue::Vector({1, 2, 3}), "contains", "2", false, true},
        {WalkValue::Vector({}), "==", "[]", false, true},
    };
    for (const Case& c : cases) {
        CompareOp op;
        ASSERT_TRUE(ParseCompareOp(c.op, op)) << c.op;
        EXPECT_EQ(Compare(c.seen, op, Literal(c.expected, c.quoted)), c.result)
            << c.seen.ToString() << " " << c.op << " " << c.expected;
    }
}

TEST(WalkValueTest, LiteralsAndFieldValuesReadAsTheirKinds)
{
    EXPECT_EQ(Literal("-2.5e1").number, -25.0);
    EXPECT_EQ(Literal("3abc").kind, WalkValue::Kind::String);
    EXPECT_EQ(Literal("none").kind, WalkValue::Kind::None);
    EXPECT_EQ(Literal("true", true).kind, WalkValue::Kind::String);
    EXPECT_EQ(Literal("[ 1 , -2 ]").vector, (std::vector<double>{1, -2}));

    WalkValue v;
    std::string error;
    EXPECT_FALSE(WalkValue::ParseLiteral("[1,x]", false, v, error));
    EXPECT_NE(error.find("\"x\" is not a number"), std::string::npos) << error;
    EXPECT_FALSE(WalkValue::ParseLiteral("[1,2,]", false, v, error));

    EXPECT_EQ(WalkValue::FromJson(nullptr).kind, WalkValue::Kind::None);
    EXPECT_EQ(WalkValue::FromJson(nlohmann::json::array({1, 2.5})).vector, (std::vector<double>{1, 2.5}));
    EXPECT_EQ(WalkValue::FromJson("Root/Arm").text, "Root/Arm");
    EXPECT_EQ(WalkValue::FromJson(nlohmann::json{{"a", 1}}).text, "{\"a\":1}");
    EXPECT_EQ(WalkValue::FromJson(nlohmann::json::array({"x", 1})).kind, WalkValue::Kind::String);
    EXPECT_EQ(WalkValue::Vector({1, 0.5}).ToString(), "[1, 0.5]");
}

} // namespace
