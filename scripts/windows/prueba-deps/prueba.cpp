// Each dependency of the Windows build does one real thing; the last line
// names their versions.
#include <db.h>
#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <zip.h>

#include <QApplication>
#include <QPushButton>
#include <QString>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace {

std::string Temporal(const char* nombre) {
  // Fixed names in the system temp folder, so a rerun overwrites the leftovers of the last one.
  return (std::filesystem::temp_directory_path() / nombre).string();
}

TEST(Deps, CryptoResumeSha256) {
  // Hashes the three bytes "abc" with SHA-256 through EVP. Each snprintf of size 3 writes two hex
  // digits plus a terminator, and the last terminator ends the string.
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  ASSERT_EQ(EVP_Digest("abc", 3, md, &n, EVP_sha256(), nullptr), 1);
  char hex[2 * EVP_MAX_MD_SIZE + 1];
  for (unsigned int i = 0; i < n; ++i) std::snprintf(hex + 2 * i, 3, "%02x", md[i]);
  EXPECT_STREQ(hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Deps, ZipEscribeYLee) {
  // A 10000-byte run of one letter must come back deflated and smaller than it went in. With freep
  // 0, libzip does not free `texto`, and `texto` outlives zip_close, where the data is read.
  const std::string ruta = Temporal("prueba-deps.zip");
  const std::string texto(10000, 'x');
  int err = 0;
  zip_t* z = zip_open(ruta.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr) << err;
  zip_source_t* s = zip_source_buffer(z, texto.data(), texto.size(), 0);
  ASSERT_GE(zip_file_add(z, "a.txt", s, ZIP_FL_OVERWRITE), 0);
  ASSERT_EQ(zip_close(z), 0);
  z = zip_open(ruta.c_str(), ZIP_RDONLY, &err);
  ASSERT_NE(z, nullptr) << err;
  zip_stat_t st;
  ASSERT_EQ(zip_stat(z, "a.txt", 0, &st), 0);
  EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
  EXPECT_LT(st.comp_size, texto.size());
  zip_file_t* f = zip_fopen(z, "a.txt", 0);
  ASSERT_NE(f, nullptr);
  std::string leido(texto.size(), '\0');
  EXPECT_EQ(zip_fread(f, leido.data(), leido.size()), static_cast<zip_int64_t>(texto.size()));
  zip_fclose(f);
  zip_close(z);
  EXPECT_EQ(leido, texto);
  std::filesystem::remove(ruta);
}

TEST(Deps, BerkeleyDbGuardaYLee) {
  const std::string ruta = Temporal("prueba-deps.db");
  // Removing the file first lets DB_CREATE start a fresh B-tree.
  std::filesystem::remove(ruta);
  DB* db = nullptr;
  ASSERT_EQ(db_create(&db, nullptr, 0), 0);
  ASSERT_EQ(db->open(db, nullptr, ruta.c_str(), nullptr, DB_BTREE, DB_CREATE, 0), 0);
  char k[] = "clave", v[] = "valor";
  DBT dk{}, dv{};
  dk.data = k;
  // sizeof counts the terminating NUL, so the stored value comes back NUL-terminated and
  // EXPECT_STREQ can read it.
  dk.size = sizeof k;
  dv.data = v;
  dv.size = sizeof v;
  ASSERT_EQ(db->put(db, nullptr, &dk, &dv, 0), 0);
  DBT leido{};
  ASSERT_EQ(db->get(db, nullptr, &dk, &leido, 0), 0);
  EXPECT_STREQ(static_cast<const char*>(leido.data), "valor");
  EXPECT_EQ(db->close(db, 0), 0);
  std::filesystem::remove(ruta);
}

TEST(Deps, QtTextoYVentana) {
  // Checks upper-casing beyond ASCII and a Latin-1 round trip of a non-ASCII letter.
  EXPECT_EQ(QString::fromUtf8(u8"año €").toUpper(), QString::fromUtf8(u8"AÑO €"));
  EXPECT_EQ(QString::fromLatin1("año").toLatin1(), QByteArray("a\xf1o"));  // CP1252 literal
  int argc = 1;
  char nombre[] = "prueba";
  char* argv[] = {nombre, nullptr};
  QApplication app(argc, argv);
  QPushButton boton(QString::fromUtf8(u8"Sí"));
  boton.show();
  app.processEvents();
  // This main never sets QT_QPA_PLATFORM, so the check passes only when whoever runs the binary
  // chose the offscreen platform.
  EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
  EXPECT_TRUE(boton.isVisible());
}

TEST(Deps, Json) {
  const auto j = nlohmann::json::parse(R"({"a": [1, 2]})");
  EXPECT_EQ(j["a"][1], 2);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  // The version line is printed only when every test passed and the run was not just listing the
  // tests.
  if (rc == 0 && testing::GTEST_FLAG(list_tests) == false) {
    std::printf("deps OK: %s, libzip %s, %s, Qt %s, GoogleTest, nlohmann json %d.%d.%d\n",
                OpenSSL_version(OPENSSL_VERSION), zip_libzip_version(), db_version(nullptr, nullptr, nullptr),
                qVersion(), NLOHMANN_JSON_VERSION_MAJOR, NLOHMANN_JSON_VERSION_MINOR,
                NLOHMANN_JSON_VERSION_PATCH);
  }
  return rc;
}
