// The example sets of the sources with a dedicated validator, evaluated with
// the shipped sample parameters: each consistent set ends "Archivos
// Consistentes" with its packages, each error set "Archivos Inconsistentes"
// with exactly the validator lines it was written to hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/campos.h"
#include "engine/parametros.h"
#include "engine/tablas.h"
#include "platform/codec.h"
#include "platform/comodin.h"
#include "platform/textio.h"
#include "platform/vb.h"
#include "run/reportes.h"
#include "tests/run/soporte_run.h"

namespace fs = std::filesystem;

namespace zev::test {
namespace {

const std::string kRuc = "20600000005";

// One validator finding: file number, line, field and message.
struct Error {
  int archivo;
  int linea;
  int campo;
  std::string mensaje;
};

struct Caso {
  std::string fuente;
  std::string rucConcepto;  // what the sign-in resolves for the source
  std::string razonSocial;  // of the registration the run finds
  std::string anho, mes;
  size_t archivos;
  std::string totales;        // an amount line of the last file's constancia, or ""
  std::vector<Error> errores;  // of the "-errores" set: every finding, in listing order
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.fuente; }

// The report line of a validator entry: line, arrow, field, message (65
// characters at most; the entry is trimmed, so a closing blank goes).
std::string LineaReporte(const Error& e) {
  std::string m = e.mensaje;
  while (!m.empty() && m.back() == ' ') m.pop_back();
  return "Línea " + std::to_string(e.linea) + "-->" + std::string(34, ' ') + std::to_string(e.campo) +
         std::string(17, ' ') + m.substr(0, 65);
}

const std::vector<Caso>& Casos() {
  static const std::vector<Caso> casos = {
      {"020", "99999999994", "Empresa de Prueba Uno SAC", "2024", "11", 4, "campo_4           7902.50",
       {
           {1, 2, 7, "El parametro de Sexo es incorrecto 1 M - 2 F . Valor: 3"},
           {1, 3, 2, "Longitud no corresponde con el tipo de documento. Valor: 4123456"},
           {1, 4, 6, "La fecha no es valida. Valor: 31/02/1990"},
           {1, 4, 20, "Codigo de ubigeo no valido, el campo puede ser vacio, valor : 999999"},
           {2, 2, 4, "Codigo de regimen pensionario invalido, valor : 99"},
           {2, 3, 5, "La fecha no es valida "},
           {3, 1, 3, "El valor de categoria es incorrecto (1,2,5). Valor : 3"},
           {3, 2, 6, "Motivo de fin de periodo incorrecto. Valor : 99"},
           {4, 1, 3, "No se encontro el codigo de concepto remunerativo. Valor: 9999"},
           {4, 2, 4, "La parte entera del dato debe ser menor a 8 caracteres. Valor: 12345678.00"},
           {4, 3, 5, "La parte decimal del dato debe tener solo 2 caracteres. Valor: 2800.255"},
       }},
      {"022", "99999999994", "Empresa de Prueba Uno SAC", "2024", "11", 2, "",
       {
           {1, 2, 4, "Longitud de dato errado (DNI 8) ."},
           {1, 3, 1, "Dato no puede ser nulo."},
           {1, 3, 8, "No es un correo con formato valido."},
           {1, 4, 11, "No es una fecha valida. Valor : 02/30/2024"},
           {2, 1, 3, "Longitud de dato errado (max 15) ."},
           {2, 3, 4, "Valor fecha en futuro,usar MM/DD/YYYY. Valor : 12/31/2099"},
       }},
      {"023", "99999999994", "Empresa de Prueba Uno SAC", "2024", "11", 2, "campo_31           205750.50",
       {
           {1, 1, 1, "Nro RUC no corresponde a OSCE. Valor : 20123456786"},
           {1, 2, 3, "Nro RUC invalido. Valor : 20123456789"},
           {1, 3, 15, "Dato no es valor numerico valido. Valor : 85,000.00"},
           {1, 3, 20, "No es un correo con formato valido."},
           {2, 1, 3, "Longitud de dato errado. Valor : 24"},
           {2, 2, 11, "Longitud de dato errado  (max 1)."},
           {2, 2, 17, "No es una fecha valida. Valor : 13/19/2024"},
       }},
      {"024", "99999999994", "Empresa de Prueba Uno SAC", "2024", "11", 1, "campo_8           25550.50",
       {
           {1, 1, 2, "Longitud de dato errado  (max 40)."},
           {1, 2, 8, "Dato no es valor numerico valido. Valor : 1.234"},
           {1, 3, 4, "Dato no puede ser nulo."},
           {1, 3, 9, "No es una fecha valida. Valor : 11/31/2024"},
           {1, 4, 8, "Dato no puede ser nulo"},
       }},
      {"026", "99999999994", "Empresa de Prueba Uno SAC", "2024", "11", 2, "campo_7           1053500.00",
       {
           {1, 1, 1, "Nro RUC no corresponde al emisor. Valor : 20123456786"},
           {1, 2, 2, "Periodo invalido. Valor : 202410"},
           {1, 2, 9, "Si C8=1 , el dato no puede ser nulo."},
           {1, 3, 3, "Año invalido, no puede ser menor de 2010. Valor : 12/31/2009"},
           {1, 4, 7, "Tipo de moneda no valido. Valor : XYZ"},
           {1, 5, 8, "Valor no valido (usar 1 SI o 2 NO). Valor : 3"},
           {2, 1, 4, "Dato debe contener solo numeros."},
           {2, 2, 6, "Dato no es valor numerico. Valor : 97500.255"},
       }},
      {"028", "99999999997", "Regalías de la Actividad Minera", "2011", "10", 1, "campo_9           305201.25",
       {
           {1, 1, 1, "El número de Ruc no puede ser nulo. "},
           {1, 2, 2, "Periodo inválido : 201109"},
           {1, 3, 3, "Cadena con caracteres inválidos : CM-0098765"},
           {1, 4, 7, "Valor de Campo no permitido : 6"},
           {1, 4, 8, "Dato numérico incorrecto :12.5"},
           {1, 5, 4, "Cadena con caracteres inválidos : CONCESIÓN PEÑA BLANCA"},
       }},
      {"006", "99999999994", "Empresa de Prueba Uno SAC", "2024", "11", 1, "campo_14           15814.55",
       {
           {1, 1, 1, "Nro RUC no corresponde al informante. Valor : 20123456786"},
           {1, 2, 8, "Periodo invalido o es diferente al periodo a validar. Valor : 202411"},
           {1, 2, 18, "Longitud no corresponde con el tipo de documento. Valor: 2012345678"},
           {1, 3, 3, "Formato fecha (dia) invalido,usar MM/DD/YYYY. Valor : 13/05/2024"},
           {1, 3, 17, "No se encontro el tipo de documento. Valor: 09"},
           {1, 4, 7, "Longitud de dato errado  (max 20)."},
           {1, 4, 14, "Dato no es valor numerico valido. Valor : 487.305"},
           {1, 4, 24, "No se encontro el codigo de ubigeo. Valor: 999999"},
       }},
  };
  return casos;
}

std::string Nombre(const Caso& c, int archivo) {
  return kRuc + Cero(archivo, 3) + c.anho + c.mes + ".01.txt";
}

// Lines of a file of the source tree, CR LF or LF ended.
std::vector<std::string> Lineas(const std::string& ruta) {
  std::vector<std::string> v;
  LectorLineas lector(ruta);
  std::string l;
  while (lector.Leer(l)) v.push_back(l);
  return v;
}

class Fuentes : public EntornoEjecucion, public ::testing::WithParamInterface<Caso> {
 protected:
  // The session a sign-in to the source leaves (its row, the sample RUC,
  // its concept RUC) and the catalogue the main window loads for it from
  // the packed set "005".
  void Ingresa(const Caso& c) {
    Fuente(c.fuente);
    sesion.sRucConcepto = c.rucConcepto;
    if (c.fuente == "028") return;  // the main window loads no catalogue for it
    DesempacaParametro(env, "005");
    std::vector<std::vector<std::string>> registros;
    {
      LectorItems lector(env.Ruta("TipoParametro.txt"));
      std::string item;
      while (lector.Leer(item)) registros.push_back(Split(item, "|"));
    }
    catalogo.Carga(registros);
    fs::remove(env.Ruta("TipoParametro.txt"));
    fs::remove(env.Ruta("tp.zip"));
  }

  // Copies a folder into the origin; every file is one of the set and is
  // one the listing of the RUC and period finds.
  void Lista(const Caso& c, const std::string& carpeta) {
    Datos("examples/" + carpeta, c.anho, c.mes);
    ASSERT_EQ(host.archivos.size(), c.archivos);
    const std::string patron = kRuc + "???" + c.anho + c.mes + "*.txt";
    for (size_t i = 0; i < c.archivos; ++i) {
      const std::string n = fs::path(host.archivos[i]).filename().string();
      EXPECT_EQ(n, Nombre(c, static_cast<int>(i) + 1));
      EXPECT_TRUE(CoincideComodin(n, patron)) << n;
      const std::string bytes = LeeArchivo(host.archivos[i]);
      ASSERT_GE(bytes.size(), 2u) << n;
      EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << n;
      for (size_t p = bytes.find('\n'); p != std::string::npos; p = bytes.find('\n', p + 1))
        EXPECT_TRUE(p > 0 && bytes[p - 1] == '\r') << n << ": bare LF at byte " << p;
    }
  }
};

TEST_P(Fuentes, ConsistentSetIsConsistentAndPackaged) {
  const Caso& c = GetParam();
  Ingresa(c);
  ASSERT_NO_FATAL_FAILURE(Lista(c, c.fuente));
  CapturaConstancias();
  ui.Espera(vbOK);
  Ev().cmdsiguiente_Click();

  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Archivos Consistentes");
  EXPECT_EQ(Ev().Estado().fin, EstadoEvaluacion::Fin::Consistente);
  EXPECT_EQ(Ev().Estado().lTotalErrores, 0);
  for (const auto& l : Ev().Estado().Listnombre) ADD_FAILURE() << l;
  EXPECT_EQ(Ev().Estado().paquetes.size(), c.archivos + 1);  // the files and the summary
  EXPECT_TRUE(Listado(prog / kErroresEncontrados).empty());

  // Every file has its constancia, under the name of its registration:
  // the RUC's own, or the source's where the file is registered by the
  // concept RUC ("028" always, "020" by the fallback of the run).
  ASSERT_EQ(constancias.size(), c.archivos);
  for (size_t i = 1; i <= c.archivos; ++i) {
    const std::string n = Nombre(c, static_cast<int>(i));
    ASSERT_EQ(constancias.count(n), 1u) << n;
    EXPECT_NE(constancias[n].find(c.razonSocial), std::string::npos) << n;
  }
  // The amount columns ("mto...") are totalled.
  if (!c.totales.empty()) {
    const std::string& ultima = constancias[Nombre(c, static_cast<int>(c.archivos))];
    EXPECT_NE(ultima.find(c.totales), std::string::npos) << ultima;
  }
}

TEST_P(Fuentes, ErrorSetShowsTheValidatorMessages) {
  const Caso& c = GetParam();
  Ingresa(c);
  ASSERT_NO_FATAL_FAILURE(Lista(c, c.fuente + "-errores"));
  ui.Espera(vbOK);
  Ev().cmdsiguiente_Click();

  ASSERT_EQ(ui.cajas.size(), 1u);
  EXPECT_EQ(ui.cajas[0].titulo, "Archivos Inconsistentes");
  EXPECT_EQ(Ev().Estado().fin, EstadoEvaluacion::Fin::Inconsistente);
  EXPECT_EQ(Ev().Estado().lTotalErrores, static_cast<int32_t>(c.errores.size()));
  EXPECT_TRUE(Ev().Estado().paquetes.empty());

  // The report lines: each file with errors, then its findings in order.
  std::vector<std::string> esperadas;
  for (size_t i = 1; i <= c.archivos; ++i) {
    const std::string n = Nombre(c, static_cast<int>(i));
    std::vector<std::string> lineas;
    std::vector<int> registros;  // faulty lines, in order, each once
    for (const Error& e : c.errores)
      if (e.archivo == static_cast<int>(i)) {
        lineas.push_back(LineaReporte(e));
        if (registros.empty() || registros.back() != e.linea) registros.push_back(e.linea);
      }
    const std::string listado = prog / kErroresEncontrados + "/error_" + n;
    if (lineas.empty()) {
      EXPECT_FALSE(ExisteArchivo(listado)) << listado;
      continue;
    }
    esperadas.push_back(n + std::string(38, ' ') + "(Algunos errores)");
    esperadas.insert(esperadas.end(), lineas.begin(), lineas.end());
    esperadas.push_back("  ");
    // The error listing holds the faulty records as they stand in the file.
    const auto datos = Lineas(std::string(ZEV_SOURCE_DIR) + "/examples/" + c.fuente + "-errores/" + n);
    std::vector<std::string> faltan;
    for (int r : registros) faltan.push_back(datos.at(static_cast<size_t>(r) - 1));
    ASSERT_TRUE(ExisteArchivo(listado)) << listado;
    EXPECT_EQ(Lineas(listado), faltan) << listado;
  }
  EXPECT_EQ(Ev().Estado().Listnombre, esperadas);
}

// The engine does not run the structure checks for these sources, but a
// good record must pass them too: the structures describe the files.
TEST_P(Fuentes, ConsistentRecordsPassTheirStructure) {
  const Caso& c = GetParam();
  Fuente(c.fuente);
  TablasParametro tablas(env);
  std::map<std::string, std::vector<std::string>> estructuras;
  for (const auto& l : Lineas(std::string(ZEV_SOURCE_DIR) + "/params/RelacionEstruct.txt")) {
    const auto e = Split(Utf8ToCp1252(l));
    estructuras[e.back()] = e;
  }
  for (size_t i = 1; i <= c.archivos; ++i) {
    const std::string n = Nombre(c, static_cast<int>(i));
    SCOPED_TRACE(n);
    const auto& e = estructuras["ES" + c.fuente + Cero(static_cast<long>(i), 3)];
    ASSERT_GE(e.size(), 3u);
    ASSERT_EQ(e[0], std::to_string(e.size() - 2));
    ContextoCampo ctx{sesion, &tablas};
    int nLinea = 0;
    for (const auto& linea : Lineas(std::string(ZEV_SOURCE_DIR) + "/examples/" + c.fuente + "/" + n)) {
      ++nLinea;
      auto campos = Split(linea);
      if (c.fuente == "020") {  // records close with "|"
        ASSERT_EQ(campos.back(), "") << "line " << nLinea;
        campos.pop_back();
      }
      ASSERT_EQ(campos.size(), e.size() - 2) << "line " << nLinea;
      for (size_t k = 0; k < campos.size(); ++k) {
        ctx.iPrimerCampo = k == 0 ? 1 : 0;
        EXPECT_EQ(ValidaCampo(ctx, FormatoCampo::Analiza(e[k + 1]), Trim(campos[k])), 0)
            << "line " << nLinea << " field " << k + 1 << " " << e[k + 1] << " = " << campos[k];
      }
    }
  }
  EXPECT_TRUE(ui.cajas.empty());
}

INSTANTIATE_TEST_SUITE_P(Ejemplos, Fuentes, ::testing::ValuesIn(Casos()),
                         [](const auto& info) { return "Fuente" + info.param.fuente; });

}  // namespace
}  // namespace zev::test
