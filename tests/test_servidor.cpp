// The customs side on a PostgreSQL server: the statement translation, the
// recordset types, several operators at once and a server that goes away.
// Tests that need the server run when the test run has started one.
#include "Entorno.h"

#include "platform/AppError.h"
#include "platform/EsquemaServidor.h"
#include "platform/Postgres.h"
#include "tools/generador.h"
#include "transfer/RegistroDespacho.h"
#include "transfer/Transferencia.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

TEST(TraduccionServidor, LoQueElServidorRecibe) {
    const std::pair<const char*, const char*> casos[] = {
        // Bracketed names as quoted identifiers, texts untouched.
        {"select [001],[002] from ncm where [001] = '[x]'", "select \"001\",\"002\" from ncm where \"001\" = '[x]'"},
        // "+" joining texts as "||", arithmetic left alone.
        {"select [001]+ '.' +[002] + [003] as ncm from ncm",
         "select \"001\"|| '.' ||\"002\" || \"003\" as ncm from ncm"},
        {"select cantidad + 1 from subitems", "select cantidad + 1 from subitems"},
        // top N as limit N; left() as the function the server gets from init-servidor.
        {"select top 1 ncm from ncm order by 1", "select ncm from ncm order by 1 limit 1"},
        {"select left(sufijo,2) as a from sufidos", "select vb_left(sufijo,2) as a from sufidos"},
        // mid and the three-argument instr exist on the server under their own names.
        {"select mid(dit,6,4), instr(1, x, 'a') from t", "select mid(dit,6,4), instr(1, x, 'a') from t"},
        // The word index of the file: the same query text through a function over ncm.
        {"select ncm.[001] from ncm_texto join ncm on ncm.rowid = ncm_texto.rowid where ncm_texto match '\"o''b\"*' "
         "order by ncm.[001]",
         "select ncm.\"001\" from ncm where ncm_coincide(ncm.\"010\", ncm.\"004\", '\"o''b\"*') order by ncm.\"001\""},
        // A code equal to a text in a where clause, through lower() (its index);
        // assignments, other operands and quoted texts left alone.
        {"update subitems set interno = 'x', fob = 1 where interno = 'o''b' and idext = 3",
         "update subitems set interno = 'x', fob = 1 where lower(cast(interno as text)) = lower('o''b') and idext = 3"},
        {"select idarticulo from catarticulos where idcatalogo = 'C' and catarticulos.IDARTICULO='A'",
         "select idarticulo from catarticulos where lower(cast(idcatalogo as text)) = lower('C') and "
         "lower(cast(catarticulos.IDARTICULO as text)) = lower('A')"},
        {"select count(*) from subitems where (interno = '7')",
         "select count(*) from subitems where (lower(cast(interno as text)) = lower('7'))"},
        {"delete from caratula where interno = '1' || 'x'", "delete from caratula where interno = '1' || 'x'"},
        {"select * from t where interno <> '1' and descripcion = 'interno = ''1'''",
         "select * from t where interno <> '1' and descripcion = 'interno = ''1'''"},
    };
    for (const auto& [entra, sale] : casos)
        EXPECT_EQ(Postgres::Gestor::TraducirSql(entra), sale) << entra;
}

TEST(TraduccionServidor, SoloLaInsercionDeUnaFilaSeEnviaSinEsperar) {
    // Each of these adds exactly one row or fails.
    for (const char* sql :
         {"insert into subitems (interno,idext,Cantidad) values (?,?,?)",
          "INSERT INTO facturas(interno,orden,factura)VALUES(?,?,?)",
          "insert into t values (?, -?, mid(?, 1, 2), null)", "insert into \"values\" (a) values (?)"})
        EXPECT_TRUE(Postgres::Gestor::InsercionDeUnaFila(sql)) << sql;
    // These may add none, several, or hand rows back: their answer is awaited.
    for (const char* sql :
         {"insert into t (a) values (?), (?)", "insert into t (a) select a from u",
          "insert into t (a) values (?) returning a", "insert into t (a) values (?) on conflict do nothing",
          "insert into t default values", "insert into t (a) values ((select max(a) from t))", "update t set a = ?",
          "delete from t where a = ?", "select ? from t", "insert into t (a) values (?); delete from t",
          "insert into t (valuesx) select 1"})
        EXPECT_FALSE(Postgres::Gestor::InsercionDeUnaFila(sql)) << sql;
}

TEST(TraduccionServidor, ElServidorEnLosMensajesSinContrasena) {
    EXPECT_EQ(Postgres::Gestor::DescribirServidor("host=db.oficina port=5433 dbname=aduana user=ana password=secreta"),
              "db.oficina:5433/aduana");
    EXPECT_EQ(Postgres::Gestor::DescribirServidor("postgresql://ana:secreta@db.oficina:5433/aduana"),
              "db.oficina:5433/aduana");
    EXPECT_TRUE(Postgres::Gestor::LlevaContrasena("postgresql://ana:secreta@db.oficina/aduana"));
    EXPECT_TRUE(Postgres::Gestor::LlevaContrasena("host=x password=y"));
    EXPECT_FALSE(Postgres::Gestor::LlevaContrasena("host=x dbname=y user=z"));
    // A server that does not answer: an error naming it, never the password.
    Postgres::Gestor g("host=127.0.0.1 port=1 dbname=aduana user=ana password=secreta connect_timeout=2");
    try {
        g.Conectar();
        FAIL();
    } catch (const AppError& e) {
        EXPECT_NE(e.Description.find("127.0.0.1:1/aduana"), std::string::npos) << e.Description;
        EXPECT_EQ(e.Description.find("secreta"), std::string::npos) << e.Description;
    }
}

TEST(TraduccionServidor, UnServidorQueNoRespondeNoDetieneElArranque) {
    EntornoPrueba e;
    std::ofstream(e.Home / "db" / "entidades.ini")
        << "[CATALOGOS]\nServidor=host=127.0.0.1 port=1 dbname=aduana user=ana connect_timeout=2\n"
        << "[NCM]\nServidor=host=127.0.0.1 port=1 dbname=aduana user=ana connect_timeout=2\n"
        << "[INTERNOS]\nServidor=host=127.0.0.1 port=1 dbname=aduana user=ana connect_timeout=2\n";
    Pontevar::Principal p(e.Home.string());
    ASSERT_NO_THROW(p.LoadParameters());
    EXPECT_EQ(p.ArchivoDeEntidad("NCM"), "servidor 127.0.0.1:1/aduana");
    Recordset rs;
    p.getDataConnectionByEntity("NCM").Sql("select [001] from ncm");
    try {
        p.getDataConnectionByEntity("NCM").CrearRs(rs);
        FAIL();
    } catch (const AppError& x) {
        EXPECT_NE(x.Description.find("servidor 127.0.0.1:1/aduana"), std::string::npos) << x.Description;
    }
}

#define SOLO_SERVIDOR()                                                                                                \
    do {                                                                                                               \
        if (!EnServidor())                                                                                             \
            GTEST_SKIP() << "sin servidor de prueba";                                                                  \
    } while (0)

TEST(Servidor, LosValoresConservanSuTipo) {
    SOLO_SERVIDOR();
    EntornoPrueba e;
    e.EnAduana("insert into ncm ([001],[002],[003],[010]) values ('8703.23.10','100','a', null)");
    e.EnAduana("insert into subitems (interno, idext, Cantidad) values ('7', 3, 2.5)");
    Recordset rs = e.FilasAduana("select [001], [003], [010], idext, Cantidad, count(*) as n from ncm, subitems "
                                 "group by [001], [003], [010], idext, Cantidad");
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields("001").Texto(), "8703.23.10");
    EXPECT_TRUE(rs.Fields("010").EsNulo());
    EXPECT_EQ(rs.Fields("idext").tipo(), Valor::Tipo::Entero);
    EXPECT_EQ(rs.Fields("Cantidad").tipo(), Valor::Tipo::Real);
    EXPECT_EQ(rs.Fields("n").tipo(), Valor::Tipo::Entero);
    // Case-insensitive codes, as in the file: "A" finds "a".
    EXPECT_EQ(e.ValorAduana("select count(*) from ncm where [003] = 'A' and [001] like '8703%'"), "1");
    // The functions init-servidor creates, with the file's rules.
    EXPECT_EQ(e.ValorAduana("select mid('8703.23.10', 6, 2) || left('ABC', 2) || instr(1, 'xAbc', 'b')"), "23AB3");
    EXPECT_THROW(e.ValorAduana("select mid('abc', 0, 1)"), AppError);
    EXPECT_EQ(e.Aduana().Ejecutar("update subitems set Cantidad = 3 where interno = '7'"), 1);
}

TEST(Servidor, CaidaDentroDeLaTransaccionNoDejaNada) {
    SOLO_SERVIDOR();
    EntornoPrueba e;
    Conexion& c = e.Aduana();
    c.ComenzarTransaccion();
    c.Ejecutar("insert into caratula (interno) values ('900')");
    std::string pid = e.ValorAduana("select pg_backend_pid()");
    {
        Postgres::Gestor otra(e.Conninfo);
        otra.Conectar();
        otra.Ejecutar(SentenciaSql("select pg_terminate_backend(" + pid + ")"));
    }
    // A row inserted inside a transaction is sent without waiting for its
    // answer: the loss shows there or where the run next waits.
    try {
        c.Ejecutar("insert into caratula (interno) values ('901')");
        c.Sincronizar();
        FAIL();
    } catch (const AppError& x) {
        EXPECT_NE(x.Description.find("servidor"), std::string::npos) << x.Description;
    }
    // Nothing runs on a new connection until the run has undone its transaction.
    EXPECT_THROW(c.Ejecutar("insert into caratula (interno) values ('902')"), AppError);
    EXPECT_EQ(c.DeshacerOReconectar(), "");
    EXPECT_EQ(e.ValorAduana("select count(*) from caratula"), "0");
}

// Ends the session `pid` from another connection and waits until the server
// has let it go (ending it is asynchronous).
void Terminar(const std::string& conninfo, const std::string& pid) {
    Postgres::Gestor otra(conninfo);
    otra.Conectar();
    otra.Ejecutar(SentenciaSql("select pg_terminate_backend(" + pid + ")"));
    Recordset rs;
    for (int i = 0; i < 500; ++i) {
        otra.Sql(SentenciaSql("select count(*) as n from pg_stat_activity where pid = " + pid));
        otra.CrearRs(rs);
        if (rs.Fields("n").Numero() == 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(Servidor, LasFilasEnviadasSinEsperarFallanComoUnaSentenciaSola) {
    SOLO_SERVIDOR();
    EntornoPrueba e;
    auto& c = dynamic_cast<Postgres::Gestor&>(e.Aduana());
    // The error a row raises on its own, outside a transaction.
    const std::string mala = "insert into facturas (interno, orden, factura) values (null, 3, 'F3')";
    AppError sola;
    try {
        c.Ejecutar(SentenciaSql(mala));
        FAIL();
    } catch (const AppError& x) {
        sola = x;
    }
    EXPECT_NE(sola.Description.find("23502"), std::string::npos) << sola.Description;

    c.ComenzarTransaccion();
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(c.Ejecutar(SentenciaSql("insert into facturas (interno, orden, factura) values ('7', ")
                                 .Numero(static_cast<long long>(i))
                                 .Sql(", 'F')")),
                  1);
    EXPECT_EQ(c.EnCola(), 5u);
    // An update whose count is read waits; one whose count nobody reads is
    // sent ahead, and changing no row is no failure.
    EXPECT_EQ(c.Ejecutar("update facturas set factura = 'X' where interno = '7' and orden < 3"), 2);
    for (long long orden : {5, 99})
        c.Enviar(SentenciaSql("update facturas set factura = 'Y' where interno = '7' and orden = ").Numero(orden));
    EXPECT_EQ(c.EnCola(), 2u);
    EXPECT_EQ(e.ValorAduana("select group_concat(factura, '') from (select factura from facturas order by orden) t"),
              "XXFFY");
    // A query waits for them and sees them.
    EXPECT_EQ(e.ValorAduana("select count(*) from facturas"), "5");
    EXPECT_EQ(c.EnCola(), 0u);
    // More than a batch: sent in bounded batches, all of them land.
    for (size_t i = 0; i < Postgres::Gestor::kLote + 7; ++i)
        c.Ejecutar(SentenciaSql("insert into facturas (interno, orden, factura) values ('8', ")
                       .Numero(static_cast<long long>(i))
                       .Sql(", 'G')"));
    EXPECT_LE(c.EnCola(), Postgres::Gestor::kLote);
    EXPECT_EQ(e.ValorAduana("select count(*) from facturas where interno = '8'"),
              std::to_string(Postgres::Gestor::kLote + 7));

    // A failing row among others: the same error, raised where the batch is
    // waited for; the rows after it were refused.
    auto fila = [](const char* interno, long long orden) {
        return SentenciaSql("insert into facturas (interno, orden, factura) values (")
            .Texto(interno)
            .Sql(", ")
            .Numero(orden)
            .Sql(", 'H')");
    };
    c.Ejecutar(fila("9", 1));
    EXPECT_EQ(c.Ejecutar(SentenciaSql(mala)), 1);
    c.Ejecutar(fila("9", 2));
    try {
        c.Sincronizar();
        FAIL();
    } catch (const AppError& x) {
        EXPECT_EQ(x.Number, sola.Number);
        EXPECT_EQ(x.Source, sola.Source);
        EXPECT_EQ(x.Description, sola.Description);
    }
    EXPECT_EQ(c.DeshacerOReconectar(), "");
    EXPECT_EQ(e.ValorAduana("select count(*) from facturas"), "0");

    // The failure surfaces at the commit as well, and nothing is committed.
    c.ComenzarTransaccion();
    c.Ejecutar(fila("10", 1));
    c.Ejecutar(SentenciaSql(mala));
    EXPECT_THROW(c.ConfirmarTransaccion(), AppError);
    EXPECT_EQ(c.DeshacerOReconectar(), "");
    EXPECT_EQ(e.ValorAduana("select count(*) from facturas"), "0");

    // A query sent behind a failing row raises the row's error, not its own.
    c.ComenzarTransaccion();
    c.Ejecutar(SentenciaSql(mala));
    try {
        e.ValorAduana("select count(*) from facturas");
        FAIL();
    } catch (const AppError& x) {
        EXPECT_EQ(x.Source, sola.Source);
        EXPECT_EQ(x.Description, sola.Description);
    }
    EXPECT_EQ(c.DeshacerOReconectar(), "");
}

// Runs of single-row inserts of one shape go as one insert of many rows;
// look-ups asked together go behind the rows and see them.
TEST(Servidor, FilasDeUnaFormaVanJuntasYLasConsultasLasVen) {
    SOLO_SERVIDOR();
    EntornoPrueba e;
    auto& c = dynamic_cast<Postgres::Gestor&>(e.Aduana());
    auto fila = [](const std::string& interno, long long orden, const char* factura) {
        return SentenciaSql("insert into facturas (interno, orden, factura) values (")
            .Texto(interno)
            .Sql(", ")
            .Numero(orden)
            .Sql(", ")
            .Texto(factura)
            .Sql(")");
    };
    // The error an overflowing row raises on its own.
    AppError sola;
    try {
        c.Ejecutar(fila("1", 99999999999LL, "X"));
        FAIL();
    } catch (const AppError& x) {
        sola = x;
    }

    c.ComenzarTransaccion();
    // Two full groups and a remainder, another shape in the middle, every row in place.
    for (int i = 1; i <= 250; ++i) {
        c.Ejecutar(fila("G", i, "F"));
        if (i == 120)
            c.Ejecutar("insert into facturas (interno, orden) values ('H', 1)");
    }
    std::vector<SentenciaSql> consultas;
    for (const char* i : {"G", "h", "nadie", "g"})
        consultas.push_back(SentenciaSql("select factura from facturas where interno = ").Texto(i));
    EXPECT_EQ(c.HayFilas(consultas), (std::vector<char>{1, 1, 0, 1}));
    // A value whose type only its comparison tells cannot be asked over an
    // array of texts: such a shape is asked query by query, and the
    // transaction goes on.
    EXPECT_EQ(c.HayFilas({SentenciaSql("select 1 from facturas where orden = ").Texto("5"),
                          SentenciaSql("select 1 from facturas where orden = ").Texto("999"),
                          SentenciaSql("select 1 from facturas where interno = ").Texto("H")}),
              (std::vector<char>{1, 0, 1}));
    EXPECT_EQ(e.ValorAduana("select count(*) || '|' || sum(orden) || '|' || min(factura) || max(factura) from facturas "
                            "where interno = 'G'"),
              "250|31375|FF");
    // More look-ups than go unanswered at a time, answered in order.
    consultas.clear();
    for (size_t i = 0; i < Postgres::Gestor::kLote + 5; ++i)
        consultas.push_back(SentenciaSql("select 1 from facturas where interno = ")
                                .Texto("G")
                                .Sql(" and orden = ")
                                .Numero(static_cast<long long>(i % 300)));
    std::vector<char> hay = c.HayFilas(consultas);
    ASSERT_EQ(hay.size(), consultas.size());
    for (size_t i = 0; i < hay.size(); ++i)
        EXPECT_EQ(hay[i] != 0, i % 300 >= 1 && i % 300 <= 250) << i;
    EXPECT_EQ(c.DeshacerOReconectar(), "");

    // A failing row inside a group: its own error, raised where the group is
    // waited for, and nothing of the group or after it is kept.
    c.ComenzarTransaccion();
    for (int i = 1; i <= 150; ++i)
        c.Ejecutar(fila("G", i == 130 ? 99999999999LL : i, "F"));
    try {
        c.HayFilas({"select 1 from facturas"});
        FAIL();
    } catch (const AppError& x) {
        EXPECT_EQ(x.Number, sola.Number);
        EXPECT_EQ(x.Description, sola.Description);
    }
    EXPECT_EQ(c.DeshacerOReconectar(), "");
    EXPECT_EQ(e.ValorAduana("select count(*) from facturas"), "0");

    // Lots are answered while later ones are sent: a failure in a lot the
    // program has moved past is raised where that lot is read, as the row's
    // own error, and the connection is ready for the next run.
    c.ComenzarTransaccion();
    bool fallo = false;
    try {
        for (size_t i = 1; i <= 3 * Postgres::Gestor::kLote; ++i)
            c.Ejecutar(fila("L", i == 10 ? 99999999999LL : static_cast<long long>(i), "F"));
        c.Sincronizar();
    } catch (const AppError& x) {
        fallo = true;
        EXPECT_EQ(x.Number, sola.Number);
        EXPECT_EQ(x.Description, sola.Description);
    }
    EXPECT_TRUE(fallo);
    EXPECT_EQ(c.DeshacerOReconectar(), "");
    EXPECT_EQ(e.ValorAduana("select count(*) from facturas"), "0");
    c.ComenzarTransaccion();
    for (size_t i = 1; i <= 3 * Postgres::Gestor::kLote + 1; ++i)
        c.Ejecutar(fila("M", static_cast<long long>(i), "F"));
    c.ConfirmarTransaccion();
    EXPECT_EQ(e.ValorAduana("select count(*) from facturas"), std::to_string(3 * Postgres::Gestor::kLote + 1));
}

TEST(Servidor, ServidorQueSeVaConFilasSinRespuestaNoDejaNada) {
    SOLO_SERVIDOR();
    EntornoPrueba e;
    auto& c = dynamic_cast<Postgres::Gestor&>(e.Aduana());
    const std::string pid = e.ValorAduana("select pg_backend_pid()");
    c.ComenzarTransaccion();
    // One batch answered, then rows still on their way when the server goes.
    for (size_t i = 0; i < Postgres::Gestor::kLote + 20; ++i)
        c.Ejecutar(SentenciaSql("insert into facturas (interno, orden, factura) values ('7', ")
                       .Numero(static_cast<long long>(i))
                       .Sql(", 'F')"));
    ASSERT_GT(c.EnCola(), 0u);
    Terminar(e.Conninfo, pid);
    try {
        c.ConfirmarTransaccion();
        FAIL();
    } catch (const AppError& x) {
        EXPECT_NE(x.Description.find("servidor " + c.Destino()), std::string::npos) << x.Description;
    }
    EXPECT_EQ(c.EnCola(), 0u);
    EXPECT_THROW(c.Ejecutar("insert into facturas (interno, orden, factura) values ('7', 1, 'F')"), AppError);
    EXPECT_EQ(c.DeshacerOReconectar(), "");
    EXPECT_EQ(e.ValorAduana("select count(*) from facturas"), "0");
}

TEST(Servidor, DosRegistrosALaVezDelMismoOrigenTomanIdsDistintos) {
    SOLO_SERVIDOR();
    EntornoPrueba e;
    // A second workstation on the same database.
    Aplicacion otra;
    otra.Entidades = std::make_unique<Pontevar::Principal>(e.Home.string());
    otra.Entidades->LoadParameters();
    Conexion& a = e.Aduana();
    Conexion& b = otra.Entidades->getDataConnectionByEntity("INTERNOS");
    ASSERT_NE(&a, &b);
    a.ComenzarTransaccion();
    b.ComenzarTransaccion();
    modGlobal::Registrar_Despacho(e.App, "", "500", "PRIMERO", 1);
    // The second computes the same id and waits on the first one's row ...
    auto segundo = std::async(std::launch::async, [&] {
        modGlobal::Registrar_Despacho(otra, "", "500", "SEGUNDO", 2);
        b.ConfirmarTransaccion();
    });
    Postgres::Gestor mirar(e.Conninfo);
    mirar.Conectar();
    Recordset rs;
    for (int i = 0; i < 1000; ++i) {
        mirar.Sql("select count(*) as n from pg_locks where not granted");
        mirar.CrearRs(rs);
        if (rs.Fields("n").Numero() > 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(rs.Fields("n").Numero(), 0) << "the second registration never waited";
    // ... which lands: the second finds its id taken and takes the next.
    a.ConfirmarTransaccion();
    ASSERT_NO_THROW(segundo.get());
    Recordset filas = e.FilasAduana("select CAMPO, id from DESPACHO_RESUMEN where INTERNO = '500' order by id");
    ASSERT_EQ(filas.RecordCount(), 2);
    EXPECT_EQ(filas.Fields("CAMPO").Texto(), "PRIMERO");
    EXPECT_EQ(filas.Fields("id").Texto(), "1");
    filas.MoveNext();
    EXPECT_EQ(filas.Fields("CAMPO").Texto(), "SEGUNDO");
    EXPECT_EQ(filas.Fields("id").Texto(), "2");
}

TEST(Servidor, UnaBaseDeLaVersionAnteriorSeActualizaAlConectar) {
    SOLO_SERVIDOR();
    EntornoPrueba e;
    Postgres::Gestor g(e.Conninfo);
    g.Conectar();
    // What version 2 had: citext indexes, no trigram index.
    g.EjecutarDirecto("drop index ncm_palabras; drop index subitems_interno_lower; "
                      "create index subitems_interno on subitems (interno, idext); "
                      "delete from velmarion_esquema; insert into velmarion_esquema values (2)");
    EsquemaServidor::Verificar(g);
    auto indices = [&](const std::string& nombres) {
        return e.ValorAduana("select count(*) from pg_indexes where schemaname = current_schema() and indexname in (" +
                             nombres + ")");
    };
    EXPECT_EQ(indices("'ncm_palabras', 'subitems_interno_lower'"), "2");
    EXPECT_EQ(indices("'subitems_interno'"), "0");
    EXPECT_EQ(e.ValorAduana("select max(version) from velmarion_esquema"), std::to_string(EsquemaServidor::kVersion));
    // Once is enough: the next connection finds it done.
    EXPECT_NO_THROW(EsquemaServidor::Verificar(g));
    EXPECT_EQ(e.ValorAduana("select count(*) from velmarion_esquema"), "2");
}

// An operator that does something when the run reports a given stage.
class OperadorConCorte : public OperadorPrueba {
public:
    std::string Etapa;
    std::function<void()> AlLlegar;
    void Estado(const std::string& texto) override {
        OperadorPrueba::Estado(texto);
        if (texto == Etapa && AlLlegar)
            AlLlegar();
    }
};

TEST(Servidor, ServidorQueSeVaAMitadDeLaTransferenciaNoDejaNada) {
    SOLO_SERVIDOR();
    EntornoPrueba e;
    e.App.Config.INTCAT = "CAT1";
    e.App.InternoActual = "100";
    e.Trabajo("insert into INTN values ('100','100')");
    for (int i = 1; i <= 3; ++i)
        e.Trabajo("insert into ART (INTNRO,ARTORD,ARTNRO,ARTDSC,ARTUNI,ARTTOT,PRCCAN,PRCDUN,PRCESM,PRCNCM,PRCCRC) "
                  "values ('100'," +
                  std::to_string(i) + ",'A" + std::to_string(i) +
                  "','Puerta',10,100,10,'07','1','8703.23.10.100A','OK')");
    auto volcado = [&] {
        std::string r;
        for (Recordset rs = e.Filas("select * from ART order by ARTORD"); !rs.Eof(); rs.MoveNext())
            for (size_t i = 0; i < rs.Columnas().size(); ++i)
                r += rs.Fields(i).Texto() + "|";
        return r;
    };
    const std::string antes = volcado();
    const std::string pid = e.ValorAduana("select pg_backend_pid()");
    OperadorConCorte op;
    // Sub-items and discharges are written by then; the catalog update is next.
    op.Etapa = "Actualizando catalogo...";
    op.AlLlegar = [&] {
        Postgres::Gestor otra(e.Conninfo);
        otra.Conectar();
        otra.Ejecutar(SentenciaSql("select pg_terminate_backend(" + pid + ")"));
    };
    e.App.Op = &op;
    EXPECT_EQ(FRM3_Tranferir(e.App), Resultado::Fallido);
    e.App.Op = &e.Op;
    ASSERT_FALSE(op.Mensajes.empty());
    EXPECT_NE(op.Ultimo().find("servidor " + e.Aduana().Destino()), std::string::npos) << op.Ultimo();
    for (const char* t : {"caratula", "facturas", "subitems", "descargas", "DESPACHO_RESUMEN"})
        EXPECT_EQ(e.ValorAduana(std::string("select count(*) from ") + t), "0") << t;
    EXPECT_EQ(volcado(), antes);
    // The program goes on: the next transfer reaches the server again.
    EXPECT_EQ(FRM3_Tranferir(e.App), Resultado::Hecho) << e.Op.Ultimo();
    EXPECT_EQ(e.ValorAduana("select count(*) from subitems"), "3");
}

// velmarion-cli in a home of its own, as a workstation runs it.
int Cli(const fs::path& home, const std::string& args, std::string& out) {
    std::string cmd = std::string(VELMARION_CLI) + " --home '" + home.string() + "' --settings '" +
                      (home / "ajustes.ini").string() + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int rc = pclose(p);
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A server home with the demo data, a second workstation pointing at the same
// database, and a shipment file per interno.
struct Oficina {
    EntornoPrueba e;
    fs::path Segunda;
    Oficina() {
        std::string out;
        EXPECT_EQ(Cli(e.Home, "init-servidor \"" + e.Conninfo + "\" --demo --force", out), 0) << out;
        Segunda = e.Home / "segunda";
        fs::create_directories(Segunda / "db");
        // The work database with its write-ahead log: the relations may still be there.
        for (const char* f : {"db/Dantremos.db", "db/Dantremos.db-wal", "db/entidades.ini", "ajustes.ini"})
            if (fs::exists(e.Home / f))
                fs::copy_file(e.Home / f, Segunda / f);
    }
    fs::path Envio(const std::string& interno, uint64_t semilla) {
        OpcionesGenerador o;
        o.Cabeceras = 6;
        o.DetallesPorCabecera = 2;
        o.Interno = interno;
        o.Semilla = semilla;
        o.CarpetaDatos = CarpetaDatosFuente();
        fs::path p = e.Home / ("envio-" + interno + ".txt");
        std::ofstream f(p, std::ios::binary);
        GenerarEnvio(f, o);
        return p;
    }
    std::string Valor(const std::string& sql) { return e.ValorAduana(sql); }
};

TEST(Servidor, DosOperadoresConInternosDistintosAterrizanAmbos) {
    SOLO_SERVIDOR();
    Oficina o;
    fs::path a = o.Envio("801", 3), b = o.Envio("802", 4);
    std::string outA, outB;
    auto ra = std::async(std::launch::async, [&] { return Cli(o.e.Home, "run \"801|" + a.string() + "\"", outA); });
    auto rb = std::async(std::launch::async, [&] { return Cli(o.Segunda, "run \"802|" + b.string() + "\"", outB); });
    EXPECT_EQ(ra.get(), 0) << outA;
    EXPECT_EQ(rb.get(), 0) << outB;
    for (const char* interno : {"801", "802"}) {
        std::string i = interno;
        EXPECT_EQ(o.Valor("select count(*) from caratula where interno = '" + i + "'"), "1") << i;
        EXPECT_EQ(o.Valor("select count(*) from subitems where interno = '" + i + "'"), "6") << i;
        EXPECT_EQ(o.Valor("select count(*) - count(distinct idext) from subitems where interno = '" + i + "'"), "0");
    }
    EXPECT_EQ(o.Valor("select count(*) from (select INTERNO, ORIGEN, id from DESPACHO_RESUMEN group by INTERNO, "
                      "ORIGEN, id having count(*) > 1) t"),
              "0");
    // The catalog got each new article once, whichever run added it.
    EXPECT_EQ(o.Valor("select count(*) from (select idcatalogo, idarticulo from catarticulos group by idcatalogo, "
                      "idarticulo having count(*) > 1) t"),
              "0");
}

TEST(Servidor, ElMismoInternoPorDosALaVezDejaUnaDeclaracionEntera) {
    SOLO_SERVIDOR();
    Oficina o;
    fs::path a = o.Envio("803", 5);
    std::string outA, outB;
    auto ra = std::async(std::launch::async, [&] { return Cli(o.e.Home, "run \"803|" + a.string() + "\"", outA); });
    auto rb = std::async(std::launch::async, [&] { return Cli(o.Segunda, "run \"803|" + a.string() + "\"", outB); });
    int ca = ra.get(), cb = rb.get();
    // One lands; the other is told: either it found the declaration whole
    // and was asked about replacing it (No), or it saw it land meanwhile.
    EXPECT_EQ(ca + cb, 1) << outA << "\n----\n" << outB;
    const std::string& otra = ca ? outA : outB;
    EXPECT_TRUE(otra.find("Desea reemplazarlo?\n-> No") != std::string::npos ||
                otra.find("Otra ejecución transfirió el interno 803") != std::string::npos)
        << otra;
    EXPECT_EQ(o.Valor("select count(*) from caratula where interno = '803'"), "1");
    EXPECT_EQ(o.Valor("select count(*) from subitems where interno = '803'"), "6");
    EXPECT_EQ(o.Valor("select count(*) from DESPACHO_RESUMEN where INTERNO = '803'"), "1");
}

// The customs-side rows of an interno, without the moment it was written.
std::string Declaracion(const fs::path& home, const std::string& interno) {
    std::string out;
    Cli(home, "stats " + interno, out);
    return out;
}

TEST(Servidor, ElEnvioDeLaDemostracionDaLoMismoEnArchivoYEnServidor) {
    SOLO_SERVIDOR();
    Oficina o;
    fs::path envio = o.Envio("1001", 7);
    fs::path archivo = o.e.Home / "archivo";
    fs::create_directories(archivo);
    std::string out, outServidor, outArchivo;
    ASSERT_EQ(Cli(archivo, "init --demo", out), 0) << out;
    EXPECT_EQ(Cli(o.e.Home, "run \"1001|" + envio.string() + "\"", outServidor), 0) << outServidor;
    EXPECT_EQ(Cli(archivo, "run \"1001|" + envio.string() + "\"", outArchivo), 0) << outArchivo;
    EXPECT_EQ(outServidor, outArchivo);
    EXPECT_EQ(Declaracion(o.e.Home, "1001"), Declaracion(archivo, "1001"));
    // The rows written on each side, column by column.
    Almacor::Gestor a;
    a.CadenaConexion("Provider=SQLite;Data Source=" + (archivo / "db" / "Corvex.db").string());
    a.Conectar();
    for (const char* sql :
         {"select idarticulo, ncm, sufijos, Cantidad, fob, idext from subitems order by idext",
          "select idreg, idext, dit, cantidad from descargas order by idext, idreg",
          "select ORIGEN, id, CAMPO, Valor from DESPACHO_RESUMEN order by id",
          "select idarticulo, ncm, preciounitario from catarticulos order by idcatalogo, idarticulo"}) {
        Recordset s = o.e.FilasAduana(sql), f;
        a.Sql(sql);
        a.CrearRs(f);
        ASSERT_EQ(s.RecordCount(), f.RecordCount()) << sql;
        for (; !s.Eof(); s.MoveNext(), f.MoveNext())
            for (size_t i = 0; i < s.Columnas().size(); ++i)
                EXPECT_EQ(s.Fields(i).Texto(), f.Fields(i).Texto()) << sql << " columna " << i;
    }
}

} // namespace
