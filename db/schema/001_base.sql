/* Shared objects of the schema: domains and generators used across areas.
   Scripts run in the order of their number prefix; each statement is committed
   on its own (as isql's autoddl does). Names are written unquoted. */

CREATE DOMAIN D_FLAG AS CHAR(1) DEFAULT 'F' CHECK (VALUE IS NULL OR VALUE IN ('T', 'F'));
