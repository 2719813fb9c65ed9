// Materials without GL: property values and defaults, copies per renderer made on first write
// and freed with it, the once-only report of undeclared properties, and material files.

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureLibrary.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;

namespace {

class MaterialTest : public enginetest::EngineTest {};

TEST_F(MaterialTest, DeclaredPropertiesStartAtTheShadersDefaultsAndKeepWhatIsSet)
{
    Material m(Shader::Find("Dissolve"));
    EXPECT_TRUE(m.HasProperty("_interactionDissolveAmount"));
    EXPECT_TRUE(m.HasProperty("_dissolveTexture"));
    EXPECT_FALSE(m.HasProperty("_Texture"));
    EXPECT_EQ(m.GetColor("_Color"), Color::white);
    EXPECT_EQ(m.GetTexture("_dissolveTexture"), Texture2D::grayTexture());
    m.SetFloat("_interactionDissolveAmount", 0.75f);
    m.SetColor("_Color", Color::red);
    m.SetTextureScale("_MainTex", {2, 4});
    EXPECT_FLOAT_EQ(m.GetFloat("_interactionDissolveAmount"), 0.75f);

    // A new shader keeps the values it shares and brings its own defaults.
    m.SetShader(Shader::Find("Lit"));
    EXPECT_EQ(m.GetColor("_Color"), Color::red);
    EXPECT_EQ(m.GetTextureScale("_MainTex"), Vector2(2, 4));
    EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.25f);
    EXPECT_EQ(m.shader()->name(), "Lit");
    EXPECT_EQ(Shader::Find("NoSuchShader"), nullptr);
}

TEST_F(MaterialTest, WritingAnUndeclaredPropertyIsReportedOncePerShaderAndName)
{
    Log::ClearRecord();
    Material a(Shader::Find("Unlit"));
    Material b(Shader::Find("Unlit"));
    a.SetFloat("_intensty", 1.0f);
    a.SetFloat("_intensty", 2.0f);
    b.SetFloat("_intensty", 3.0f);
    a.SetColor("_Color", Color::red); // declared: silent
    EXPECT_EQ(Log::CountContaining("has no property \"_intensty\""), 1);
    EXPECT_FLOAT_EQ(a.GetFloat("_intensty"), 2.0f); // kept, as code may read it back
    Material c(Shader::Find("Lit"));
    c.SetFloat("_intensty", 1.0f);
    EXPECT_EQ(Log::CountContaining("has no property \"_intensty\""), 2); // another shader
}

TEST_F(MaterialTest, ARendererCopiesItsMaterialOnFirstWriteAndFreesTheCopiesWithItself)
{
    Material shared(Shader::Find("Lit"));
    shared.name = "Stone";
    SceneObject* o = Make("Box");
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetSharedMaterials({&shared, &shared});
    auto* other = Make("Other")->AddComponent<MeshRenderer>();
    other->SetSharedMaterial(&shared);

    Material* copy = r->material();
    EXPECT_NE(copy, &shared);
    EXPECT_EQ(copy->name, "Stone (Instance)");
    EXPECT_EQ(r->material(), copy); // the same copy from then on
    EXPECT_EQ(r->sharedMaterial(), copy);
    copy->SetColor("_Color", Color::green);
    EXPECT_EQ(shared.GetColor("_Color"), Color::white);
    EXPECT_EQ(other->sharedMaterial(), &shared);

    const std::vector<Material*> all = r->materials();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], copy);
    EXPECT_NE(all[1], &shared);
    EXPECT_NE(all[1], copy);
    EXPECT_TRUE(r->OwnsMaterial(all[1]));

    const Ref<Material> first(copy), second(all[1]);
    Destroy(o);
    Step();
    EXPECT_TRUE(first.IsNone());
    EXPECT_TRUE(second.IsNone());
    EXPECT_EQ(other->sharedMaterial(), &shared);
}

TEST_F(MaterialTest, AClonedMaterialIsIndependentOfItsSource)
{
    Material a(Shader::Find("Dissolve"));
    a.SetFloat("_interactionDissolveAmount", 1.0f);
    auto b = a.Clone();
    b->SetFloat("_interactionDissolveAmount", 0.0f);
    EXPECT_FLOAT_EQ(a.GetFloat("_interactionDissolveAmount"), 1.0f);
    EXPECT_EQ(b->shader(), a.shader());
}

TEST_F(MaterialTest, MaterialFilesLoadAsAssetsAndBadOnesSayWhichFileAndField)
{
    enginetest::TestDataContent content;
    Log::ClearRecord();
    Ref<Material> good = AssetDatabase::Load<Material>("materials/Good.json");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->shader()->name(), "Dissolve");
    EXPECT_EQ(good->GetColor("_Color"), Color::red);
    EXPECT_FLOAT_EQ(good->GetFloat("_interactionDissolveAmount"), 0.25f);
    EXPECT_EQ(good->GetTexture("_dissolveTexture"), TextureLibrary::Get("noise"));
    EXPECT_EQ(good->GetTextureScale("_dissolveTexture"), Vector2(2, 3));
    EXPECT_EQ(Log::ErrorCount(), 0);

    Ref<Material> bad = AssetDatabase::Load<Material>("materials/BadShader.json");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->shader()->name(), "Lit"); // drawn, visibly, rather than not at all
    EXPECT_TRUE(Log::Contains("materials/BadShader.json: field \"shaderName\": no shader \"Litt\""));
    EXPECT_TRUE(Log::Contains("materials/BadShader.json: field \"floats\": shader \"Lit\" has no property \"_Glosiness\""));
}

TEST_F(MaterialTest, ScenesNameMaterialFilesOrWriteThemInlineAndBadFieldsSayWhere)
{
    enginetest::TestDataContent content;
    Log::ClearRecord();
    auto plan = SceneLoader::Prepare("scenes/RenderMaterials.json");
    ASSERT_TRUE(plan);
    SceneLoader::Build(*plan, SceneManager::GetActiveScene().handle);

    auto* fromFile = Find("FromFile")->GetComponent<MeshRenderer>();
    ASSERT_NE(fromFile->sharedMaterial(), nullptr);
    EXPECT_EQ(fromFile->sharedMaterial()->path, "materials/Good.json");
    EXPECT_EQ(fromFile->mesh()->name, "Sphere");

    auto* inlined = Find("Inline")->GetComponent<MeshRenderer>();
    ASSERT_EQ(inlined->sharedMaterials.size(), 2u);
    EXPECT_EQ(inlined->sharedMaterial()->name, "Blue");
    EXPECT_EQ(inlined->sharedMaterial()->GetColor("_Color"), Color::blue);
    EXPECT_EQ(inlined->material(), inlined->sharedMaterial()); // already the renderer's own
    EXPECT_EQ(inlined->mesh()->name, "Cube");                   // its own primitive, no filter
    inlined->sharedMaterials[1]->shader();                      // read on first use
    EXPECT_TRUE(Log::Contains("object \"Inline\" MeshRenderer field \"inlineMaterials[1]\": field \"floats\": shader "
                              "\"Unlit\" has no property \"_Nope\""));
    EXPECT_TRUE(Log::Contains("object \"BadMesh\" MeshFilter: field \"meshName\": no mesh \"Teapot\""));
}

TEST_F(MaterialTest, TextureNamesFromDataStayInsideTheContentFolder)
{
    enginetest::TestDataContent content;
    struct Case {
        const char* name;
        bool found;
        const char* logged; // part of the one error line, when not found
    };
    const Case cases[] = {
        {"noise", true, ""},
        {"white", true, ""},
        {"noize", false, "unknown texture \"noize\""},
        {"textures/Missing.png", false, "materials/T.json: texture \"textures/Missing.png\": no such file"},
        {"../outside.png", false, "texture \"../outside.png\""},
        {"/etc/passwd", false, "texture \"/etc/passwd\""},
    };
    for (const Case& c : cases) {
        Log::ClearRecord();
        Texture2D* t = TextureLibrary::Get(c.name, "materials/T.json");
        EXPECT_EQ(t != nullptr, c.found) << c.name;
        if (!c.found) {
            EXPECT_TRUE(Log::Contains(c.logged)) << c.name;
            EXPECT_EQ(Log::ErrorCount(), 1) << c.name;
        }
    }
    TextureLibrary::Clear();
}

} // namespace
