/* The order lists search a period of issue dates and show it by number: with
   an index on the issue date the server walks the number index and skips the
   rows outside the period, so the first rows come without reading or sorting
   the whole period first. Made only when missing. */
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_RODERAD_DATAEMISSAO')) THEN
    EXECUTE STATEMENT
      'CREATE INDEX IX_RODERAD_DATAEMISSAO ON RODERAD (DATAEMISSAO)';
END^
SET TERM ; ^
