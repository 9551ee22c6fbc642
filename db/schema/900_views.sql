/* Views that mirror one table under a second name. A view's "*" is expanded
   when the view is made, so these come after every script that adds columns;
   objects that use the views go in scripts numbered above 900. */

/* PEDIDOS: updatable single-table view of RODERAD; statements that name
   either one work on the same rows. */
CREATE VIEW PEDIDOS AS SELECT * FROM RODERAD;
