// The scripted Program Manager of the tests, driven by a plain DDEML client written here (not
// by the program's own DDE code, which the stand-in exists to test).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/progmanstandin.h"

namespace {

using zevtest::ProgmanStandIn;

const std::string kService = ProgmanStandIn::UniqueServiceName();

HDDEDATA CALLBACK AnswerNothing(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

// One client instance and, when a server answers, one conversation with service and topic both
// the given name.
class DdeClient {
public:
    explicit DdeClient(const std::string& name)
    {
        if (DdeInitializeA(&m_Instance, AnswerNothing, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
            ADD_FAILURE() << "DdeInitialize failed";
            m_Instance = 0;
            return;
        }
        HSZ service = DdeCreateStringHandleA(m_Instance, name.c_str(), CP_WINANSI);
        m_Conversation = DdeConnect(m_Instance, service, service, nullptr);
        DdeFreeStringHandle(m_Instance, service);
    }
    ~DdeClient()
    {
        if (m_Conversation) DdeDisconnect(m_Conversation);
        if (m_Instance) DdeUninitialize(m_Instance);
    }
    bool Connected() const { return m_Conversation != nullptr; }

    // The transaction's result: nonzero when the server acknowledged the command.
    bool Execute(const std::string& command)
    {
        DWORD result = 0;
        return DdeClientTransaction(reinterpret_cast<BYTE*>(const_cast<char*>(command.c_str())),
                                    static_cast<DWORD>(command.size() + 1), m_Conversation, nullptr, 0, XTYP_EXECUTE,
                                    1000, &result) != nullptr;
    }

    // The bytes of the answer as the data handle holds them; false when no data came.
    bool Request(const std::string& item, std::string& bytes)
    {
        HSZ itemName = DdeCreateStringHandleA(m_Instance, item.c_str(), CP_WINANSI);
        HDDEDATA data = DdeClientTransaction(nullptr, 0, m_Conversation, itemName, CF_TEXT, XTYP_REQUEST, 5000, nullptr);
        DdeFreeStringHandle(m_Instance, itemName);
        if (!data) return false;
        DWORD size = DdeGetData(data, nullptr, 0, 0);
        bytes.assign(size, '\0');
        if (size) DdeGetData(data, reinterpret_cast<BYTE*>(&bytes[0]), size, 0);
        DdeFreeDataHandle(data);
        return true;
    }

private:
    DWORD m_Instance = 0;
    HCONV m_Conversation = nullptr;
};

TEST(ProgmanStandIn, RecordsExecutesInOrderAndAcknowledgesThem)
{
    ProgmanStandIn progman(kService);
    DdeClient client(kService);
    ASSERT_TRUE(client.Connected());
    EXPECT_TRUE(client.Execute("[CreateGroup(ZEV ISDN)]"));
    EXPECT_TRUE(client.Execute("[ShowGroup(ZEV ISDN,1)]"));
    EXPECT_TRUE(client.Execute(""));
    EXPECT_EQ((std::vector<std::string>{"[CreateGroup(ZEV ISDN)]", "[ShowGroup(ZEV ISDN,1)]", ""}), progman.Commands());
}

TEST(ProgmanStandIn, RefusesCommandsByRuleButRecordsThem)
{
    ProgmanStandIn progman(kService);
    progman.RefuseCommandsContaining("AddItem");
    DdeClient client(kService);
    ASSERT_TRUE(client.Connected());
    EXPECT_FALSE(client.Execute("[AddItem(C:\\ZEV\\prog.exe,Program)]"));
    EXPECT_TRUE(client.Execute("[DeleteItem(Program)]"));
    EXPECT_EQ((std::vector<std::string>{"[AddItem(C:\\ZEV\\prog.exe,Program)]", "[DeleteItem(Program)]"}),
              progman.Commands());
}

// One request per conversation, as the program makes them: under Wine a second request in the
// same conversation is answered wrongly (measured: it fails with DMLERR_NOTPROCESSED and the
// next one gets the answer meant for it), whatever the server answers.
TEST(ProgmanStandIn, AnswersRequestsFromTheScriptOnly)
{
    ProgmanStandIn progman(kService);
    progman.AnswerRequest("ZEV ISDN", "ZEV ISDN,C:\\windows\\zev.grp,3");
    progman.AnswerRequestWithBytes("Broken", "Broken,x,12");
    struct Case {
        const char* item;
        bool answered;
        std::string bytes;
    } cases[] = {
        {"zev isdn", true, std::string("ZEV ISDN,C:\\windows\\zev.grp,3") + '\0'},  // names compare without case
        {"Broken", true, "Broken,x,12"},                                                 // no terminating zero added
        {"Unscripted", false, ""},
    };
    for (const Case& c : cases) {
        DdeClient client(kService);
        ASSERT_TRUE(client.Connected());
        std::string bytes;
        EXPECT_EQ(c.answered, client.Request(c.item, bytes)) << c.item;
        EXPECT_EQ(c.bytes, bytes) << c.item;
    }
    EXPECT_EQ((std::vector<std::string>{"zev isdn", "Broken", "Unscripted"}), progman.Requests());
}

TEST(ProgmanStandIn, AcceptsOnlyItsOwnServiceAndTopic)
{
    ProgmanStandIn progman(kService);
    DWORD instance = 0;
    ASSERT_EQ(DMLERR_NO_ERROR, DdeInitializeA(&instance, AnswerNothing, APPCMD_CLIENTONLY, 0));
    HSZ service = DdeCreateStringHandleA(instance, kService.c_str(), CP_WINANSI);
    HSZ otherTopic = DdeCreateStringHandleA(instance, "System", CP_WINANSI);
    HCONV conversation = DdeConnect(instance, service, otherTopic, nullptr);
    EXPECT_EQ(nullptr, conversation);
    if (conversation) DdeDisconnect(conversation);
    DdeFreeStringHandle(instance, otherTopic);
    DdeFreeStringHandle(instance, service);
    DdeUninitialize(instance);
    EXPECT_FALSE(DdeClient("ZEVPMNOSUCHSERVICE").Connected());
}

TEST(ProgmanStandIn, StoppedGivesNoConversation)
{
    ProgmanStandIn progman(kService);
    ASSERT_TRUE(DdeClient(kService).Connected());
    progman.Stop();
    EXPECT_FALSE(progman.Running());
    EXPECT_FALSE(DdeClient(kService).Connected());
    progman.Stop();  // twice is harmless
}

}  // namespace
