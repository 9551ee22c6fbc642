/* The sale price the product search shows for a product row is the price of
   its code (SP_GET_PRECOS_PRODUTO: the NPRECOVENDA of the code's row in the
   first company that has it). Ordered by that price, the search made the
   server run the procedure for every matching product and sort them all
   before the first row could be read. PRODUTOS.NPRECOVENDA_PESQ keeps the
   same value in the row itself, indexed both ways, so the server walks the
   index and gives the first rows at once.

   The column is kept by the database whoever writes the products: a row's
   own value is set on every insert and update (a value written to it is
   replaced), and a change of a row's price, code or company, or its
   removal, sets the value of the other rows of its code (other companies'
   rows take the first company's price), in the writer's transaction. Only
   rows whose value changes are written, so a code kept by one company
   writes no other row.

   Every statement here only adds what is missing and fills what differs, so
   the script also brings an existing database up to date. */

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATION_FIELDS
                 WHERE RDB$RELATION_NAME = 'PRODUTOS' AND RDB$FIELD_NAME = 'NPRECOVENDA_PESQ')) THEN
    EXECUTE STATEMENT 'ALTER TABLE PRODUTOS ADD NPRECOVENDA_PESQ DOUBLE PRECISION';
END^

/* The row's own value: the price of its code's row in the first company
   (its own price when no earlier company has the code). */
CREATE OR ALTER TRIGGER PRODUTOS_BIU_PRECO_PESQ FOR PRODUTOS
ACTIVE BEFORE INSERT OR UPDATE POSITION 10
AS
DECLARE VARIABLE PRECO DOUBLE PRECISION;
BEGIN
  PRECO = NEW.NPRECOVENDA;
  SELECT FIRST 1 P.NPRECOVENDA FROM PRODUTOS P
  WHERE P.ACODPRODUTO = NEW.ACODPRODUTO AND P.ACODEMPRESA < NEW.ACODEMPRESA AND P.ID IS DISTINCT FROM NEW.ID
  ORDER BY P.ACODEMPRESA
  INTO :PRECO;
  NEW.NPRECOVENDA_PESQ = PRECO;
END^

/* The other rows of the codes a change touched. The update below runs the
   trigger above on each of them and changes neither price, code nor
   company, so it goes no deeper. */
CREATE OR ALTER TRIGGER PRODUTOS_AIUD_PRECO_PESQ FOR PRODUTOS
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
DECLARE VARIABLE CODIGO VARCHAR(14);
DECLARE VARIABLE ID INTEGER;
DECLARE VARIABLE PRECO DOUBLE PRECISION;
DECLARE VARIABLE VEZ INTEGER = 0;
BEGIN
  IF (UPDATING) THEN
    IF (NEW.NPRECOVENDA IS NOT DISTINCT FROM OLD.NPRECOVENDA
        AND NEW.ACODPRODUTO IS NOT DISTINCT FROM OLD.ACODPRODUTO
        AND NEW.ACODEMPRESA IS NOT DISTINCT FROM OLD.ACODEMPRESA) THEN
      EXIT;
  /* The new code (insert, update), then the old one (update of the code,
     delete). */
  WHILE (VEZ < 2) DO
  BEGIN
    CODIGO = NULL;
    IF (VEZ = 0 AND NOT DELETING) THEN
    BEGIN
      CODIGO = NEW.ACODPRODUTO;
      ID = NEW.ID;
    END
    ELSE IF (VEZ = 1 AND (DELETING OR (UPDATING AND NEW.ACODPRODUTO IS DISTINCT FROM OLD.ACODPRODUTO))) THEN
    BEGIN
      CODIGO = OLD.ACODPRODUTO;
      ID = OLD.ID;
    END
    IF (CODIGO IS NOT NULL) THEN
    BEGIN
      PRECO = NULL;
      SELECT FIRST 1 P.NPRECOVENDA FROM PRODUTOS P WHERE P.ACODPRODUTO = :CODIGO ORDER BY P.ACODEMPRESA
      INTO :PRECO;
      UPDATE PRODUTOS P SET P.NPRECOVENDA_PESQ = :PRECO
      WHERE P.ACODPRODUTO = :CODIGO AND P.ID IS DISTINCT FROM :ID AND P.NPRECOVENDA_PESQ IS DISTINCT FROM :PRECO;
    END
    VEZ = VEZ + 1;
  END
END^

SET TERM ; ^

/* Rows written before the column existed. */
UPDATE PRODUTOS P
SET P.NPRECOVENDA_PESQ = (SELECT PR.NPRECOVENDA FROM SP_GET_PRECOS_PRODUTO(P.ACODPRODUTO) PR)
WHERE P.NPRECOVENDA_PESQ IS DISTINCT FROM (SELECT PR.NPRECOVENDA FROM SP_GET_PRECOS_PRODUTO(P.ACODPRODUTO) PR);

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_PRODUTOS_PRECO_PESQ')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IDX_PRODUTOS_PRECO_PESQ ON PRODUTOS (NPRECOVENDA_PESQ)';
  IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_PRODUTOS_PRECO_PESQ_DESC')) THEN
    EXECUTE STATEMENT 'CREATE DESCENDING INDEX IDX_PRODUTOS_PRECO_PESQ_DESC ON PRODUTOS (NPRECOVENDA_PESQ)';
END^

SET TERM ; ^
