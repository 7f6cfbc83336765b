#!/usr/bin/env python3
"""Compares two runs of zev-lote over copies of one data set (scripts/windows/test.sh).

    compara.py corrida A B

A and B are run folders, each holding what test.sh left of one run:
  prog/          the program directory's copy the run used
  prog.antes     the names under prog/ before the run (one per line)
  datos/         the data folder's copy
  datos.antes    the names under datos/ before the run
  estado         the exit status
  salida         standard output
  errores        standard error
  informe.json   the report (--informe)
Prints each difference and exits 1 when there is one (2 on a wrong call).

What must be equal: the exit status; standard output and error (line ends
and paths aside); the names the run left under the program directory and in
the data folder (dates, times and the packages' digest masked); the error
listings byte for byte; the text of each PDF constancia and every other text
file the run wrote, dates and times masked; each package's entries,
deciphered, with the dates and times in their names and bytes masked (not
the package's bytes: each is enciphered with a fresh IV); the report, but
for its times, its packages' SHA-1 and the run's own paths. Berkeley DB
files are compared by name only.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import zipfile

# The key text the packages are enciphered with.
CLAVE = "79420975126371165374849316155184"

FECHA_HORA = re.compile(r"(^|[^0-9])[0-9]{8}([_|])[0-9]{6}(?![0-9])")
DIGESTO = re.compile(r"(^|[/\\])[0-9a-f]{40}(?=[^/\\]*\.zip\b)")
UNIDAD = re.compile(r"(\\\\\?\\|//\?/)?\b[A-Za-z]:[\\/]")
ERRORES = "Errores Encontrados"
MAXIMO = 40  # differences printed per comparison


def sin_fecha_hora(s):
    return FECHA_HORA.sub(r"\1########\2######", s)


def nombre(s):
    """A name as compared: no package digest, no date or time."""
    return DIGESTO.sub(r"\1<sha1>", sin_fecha_hora(s))


class Diferencias:
    def __init__(self):
        self.lineas = []

    def __call__(self, texto):
        self.lineas.append(texto)

    def imprime(self):
        for l in self.lineas[:MAXIMO]:
            print(l)
        if len(self.lineas) > MAXIMO:
            print(f"... and {len(self.lineas) - MAXIMO} more")


def lee(ruta, defecto=b""):
    try:
        with open(ruta, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return defecto


def nombres(raiz):
    """Every file under raiz, relative, '/'-separated."""
    r = []
    for carpeta, _, archivos in os.walk(raiz):
        for a in archivos:
            r.append(os.path.relpath(os.path.join(carpeta, a), raiz))
    return sorted(r)


def nuevos(corrida, que):
    antes = set(lee(os.path.join(corrida, que + ".antes")).decode("utf-8", "replace").splitlines())
    return [n for n in nombres(os.path.join(corrida, que)) if n not in antes]


def texto_pdf(ruta):
    p = subprocess.run(["pdftotext", "-layout", ruta, "-"], capture_output=True)
    if p.returncode != 0:
        return "<pdftotext failed: " + p.stderr.decode("utf-8", "replace").strip() + ">"
    fecha = re.compile(r"^(\S+\s+)([0-9]{2}/[0-9]{2}/[0-9]{4}|[0-9]{2}:[0-9]{2}:[0-9]{2})\s*$")
    return "\n".join(fecha.sub(r"\1<fecha u hora>", l) for l in p.stdout.decode("utf-8", "replace").splitlines())


def entradas_paquete(ruta):
    """name -> bytes of a package's entries, or a string saying why it cannot be opened."""
    datos = lee(ruta)
    if len(datos) < 32:
        return f"<{len(datos)} bytes: no package>"
    with tempfile.TemporaryDirectory() as t:
        cuerpo, plano = os.path.join(t, "cuerpo"), os.path.join(t, "plano.zip")
        with open(cuerpo, "wb") as f:
            f.write(datos[16:])
        p = subprocess.run(["openssl", "enc", "-d", "-aes-256-cbc", "-K", CLAVE.encode().hex(),
                            "-iv", datos[:16].hex(), "-in", cuerpo, "-out", plano], capture_output=True)
        if p.returncode != 0:
            return "<does not decipher: " + p.stderr.decode("utf-8", "replace").strip() + ">"
        try:
            with zipfile.ZipFile(plano) as z:
                if z.testzip() is not None:
                    return "<a damaged entry>"
                return {n: z.read(n) for n in z.namelist()}
        except zipfile.BadZipFile as e:
            return f"<no zip: {e}>"


def es_base_de_datos(rel):
    base = os.path.basename(rel)
    return base.endswith(".db") or base.startswith("__db.")


def texto_masked(b):
    return sin_fecha_hora(b.decode("latin-1")).encode("latin-1")


def compara_archivos(dif, a, b, que):
    """The files a run wrote under `que` (prog or datos), by masked name."""
    na = {nombre(n): n for n in nuevos(a, que)}
    nb = {nombre(n): n for n in nuevos(b, que)}
    for n in sorted(set(na) - set(nb)):
        dif(f"{que}: only in A: {na[n]}")
    for n in sorted(set(nb) - set(na)):
        dif(f"{que}: only in B: {nb[n]}")
    for n in sorted(set(na) & set(nb)):
        ra, rb = os.path.join(a, que, na[n]), os.path.join(b, que, nb[n])
        if es_base_de_datos(n):
            continue
        if n.split("/")[0] == ERRORES:
            if lee(ra) != lee(rb):
                dif(f"{que}: the listing {n} differs")
        elif n.endswith(".pdf"):
            if texto_pdf(ra) != texto_pdf(rb):
                dif(f"{que}: the text of {n} differs")
        elif n.endswith(".zip") and que == "datos":
            ea, eb = entradas_paquete(ra), entradas_paquete(rb)
            if isinstance(ea, str) or isinstance(eb, str):
                if ea != eb:
                    dif(f"{que}: package {n}: A {ea if isinstance(ea, str) else 'opens'}, "
                        f"B {eb if isinstance(eb, str) else 'opens'}")
                continue
            ma = {nombre(k): texto_masked(v) for k, v in ea.items()}
            mb = {nombre(k): texto_masked(v) for k, v in eb.items()}
            if sorted(ma) != sorted(mb):
                dif(f"{que}: package {n}: entries A {sorted(ea)} B {sorted(eb)}")
            for k in sorted(set(ma) & set(mb)):
                if ma[k] != mb[k]:
                    dif(f"{que}: package {n}: entry {k} differs")
        elif texto_masked(lee(ra)) != texto_masked(lee(rb)):
            dif(f"{que}: {n} differs")


def raices(corrida):
    """The run folder as its programs may name it: its Unix path; a Windows
    path Z:\\... is brought to that form by normaliza first."""
    return [os.path.realpath(corrida), os.path.abspath(corrida)]


def normaliza(s, corrida):
    """Paths of the run as "<corrida>", '/'-separated, drive Z: as the root."""
    s = UNIDAD.sub("/", s)
    s = s.replace("\\", "/")
    for r in raices(corrida):
        s = s.replace(r, "<corrida>")
    return nombre(s)


SIN_COMPARAR = {"inicio", "fin", "sha1"}


def normaliza_json(v, corrida):
    if isinstance(v, dict):
        return {k: normaliza_json(x, corrida) for k, x in v.items() if k not in SIN_COMPARAR}
    if isinstance(v, list):
        return [normaliza_json(x, corrida) for x in v]
    if isinstance(v, str):
        return normaliza(v, corrida)
    return v


def compara_json(dif, x, y, donde="informe"):
    if type(x) != type(y):
        dif(f"{donde}: A {json.dumps(x, ensure_ascii=False)[:200]} B {json.dumps(y, ensure_ascii=False)[:200]}")
    elif isinstance(x, dict):
        for k in list(x) + [k for k in y if k not in x]:
            if k not in y:
                dif(f"{donde}.{k}: only in A")
            elif k not in x:
                dif(f"{donde}.{k}: only in B")
            else:
                compara_json(dif, x[k], y[k], f"{donde}.{k}")
    elif isinstance(x, list):
        if len(x) != len(y):
            dif(f"{donde}: {len(x)} items in A, {len(y)} in B")
        for i, (p, q) in enumerate(zip(x, y)):
            compara_json(dif, p, q, f"{donde}[{i}]")
    elif x != y:
        dif(f"{donde}: A {json.dumps(x, ensure_ascii=False)[:300]} B {json.dumps(y, ensure_ascii=False)[:300]}")


def lineas(b, corrida):
    return [normaliza(l, corrida) for l in b.decode("utf-8", "replace").replace("\r\n", "\n").split("\n")]


def corrida(a, b):
    dif = Diferencias()
    ea, eb = lee(os.path.join(a, "estado")).strip(), lee(os.path.join(b, "estado")).strip()
    if ea != eb:
        dif(f"exit status: A {ea.decode()} B {eb.decode()}")
    for que in ("salida", "errores"):
        la, lb = lineas(lee(os.path.join(a, que)), a), lineas(lee(os.path.join(b, que)), b)
        if la != lb:
            dif(f"standard {'output' if que == 'salida' else 'error'}: A {la[:3]} B {lb[:3]}")
    compara_archivos(dif, a, b, "prog")
    compara_archivos(dif, a, b, "datos")
    ia, ib = lee(os.path.join(a, "informe.json"), None), lee(os.path.join(b, "informe.json"), None)
    if ia is None or ib is None:
        if ia != ib:
            dif(f"report: {'A' if ia is not None else 'B'} wrote one, the other none")
    else:
        try:
            ja, jb = json.loads(ia), json.loads(ib)
        except ValueError as e:
            dif(f"report: not JSON: {e}")
        else:
            compara_json(dif, normaliza_json(ja, a), normaliza_json(jb, b))
    dif.imprime()
    return 1 if dif.lineas else 0


def main(args):
    if len(args) == 3 and args[0] == "corrida":
        return corrida(args[1], args[2])
    print(__doc__.strip().splitlines()[2], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
